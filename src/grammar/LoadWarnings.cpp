/*
 * Counts each warning kind and prints only the first of a kind, prefixed with the reader's current
 * line when one is set; summarise then reports the rest as one total.
 */
#include "grammar/LoadWarnings.h"

#include <cstdarg>

#include "data/DataFileReader.h"

namespace plimbo {

void LoadWarnings::report(LoadWarning kind, const char* format, ...) {
    std::int32_t& seen = counts_[static_cast<std::size_t>(kind)];
    // Saturates, so a flood of repeats cannot overflow the count.
    if (seen < INT32_MAX) {
        ++seen;
    }
    // Repeats, and every warning when there is no stream, are counted but not written.
    if (seen != 1 || stream_ == nullptr) {
        return;
    }
    if (lines_ != nullptr) {
        std::fprintf(stream_, "data file line %d: ", static_cast<int>(lines_->lineNumber()));
    } else {
        std::fputs("data file: ", stream_);
    }
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stream_, format, arguments);
    va_end(arguments);
    std::fputc('\n', stream_);
}

void LoadWarnings::summarise() const {
    std::int64_t hidden = 0;
    for (const std::int32_t seen : counts_) {
        if (seen > 1) {
            hidden += seen - 1;
        }
    }
    if (hidden > 0 && stream_ != nullptr) {
        std::fprintf(stream_, "data file: %lld more warnings like the ones above\n",
                     static_cast<long long>(hidden));
    }
}

}  // namespace plimbo
