// Collects the warnings of one data-file load: the first warning of each
// kind goes to the diagnostics stream with the line it concerns, later ones
// of that kind are only counted and summed up at the end, so a corrupt file
// cannot flood the terminal.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>

#include "grammar/LoadWarning.h"

namespace plimbo {

class DataFileReader;

class LoadWarnings {
  public:
    explicit LoadWarnings(std::FILE* stream = stderr) : stream_(stream) {}

    // While a reader is set, messages name its current line; null after
    // the last line.
    void setLineSource(const DataFileReader* reader) { lines_ = reader; }

    // Counts one warning of `kind`; the first of its kind is written as
    // "data file line N: <message>\n" (or "data file: <message>\n" without
    // a line source).
    void report(LoadWarning kind, const char* format, ...) __attribute__((format(printf, 3, 4)));

    // Writes one line telling how many warnings were counted but not shown,
    // when there were any.
    void summarise() const;

    std::int32_t count(LoadWarning kind) const { return counts_[static_cast<std::size_t>(kind)]; }

  private:
    std::FILE* stream_;
    const DataFileReader* lines_ = nullptr;
    std::array<std::int32_t, static_cast<std::size_t>(LoadWarning::count)> counts_{};
};

}  // namespace plimbo
