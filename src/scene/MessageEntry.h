// One balloon message attached to an action: how long it shows, the hour of
// day it may show at (-1 for any hour) and its code-page-932 text.
#pragma once

#include <cstdint>
#include <string>

namespace plimbo {

struct MessageEntry {
    std::int32_t reserved = -1;  // always -1; nothing reads it
    std::int32_t seconds = 0;
    std::int32_t hour = -1;  // 0..23, or -1 for any hour
    std::string text;
};

}  // namespace plimbo
