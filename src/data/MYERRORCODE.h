// The error thrown by value by the data-file reader. The load entry reports
// FileNotOpened with its own message and every other value as a general
// error; none of them crosses the load entry.
#pragma once

#include <cstdint>

namespace plimbo {

enum class MYERRORCODE : std::int32_t {
    FileNotOpened = 1,
    FileTooLarge = 2,  // above DataFileReader::kMaxFileSize
    ReadFailed = 3,    // opened, but the bytes could not all be read
    OutOfMemory = 4,
};

}  // namespace plimbo
