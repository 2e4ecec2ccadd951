// How a feed download is bounded and where its text output goes. The
// defaults are the program's; tests shorten the timeouts and redirect the
// streams.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "feed/FeedLimits.h"
#include "xml/XmlLimits.h"

namespace plimbo {

struct FeedSettings {
    std::uint32_t connectTimeoutMs = 10'000;
    std::uint32_t totalTimeoutMs = 30'000;
    // A longer response (or local file) fails as a transport error.
    std::size_t maxResponseBytes = std::size_t{8} << 20;
    int maxRedirects = 5;
    // How often the address the user chose is read again, in minutes (a
    // feed's own "ttl" when that is longer); 0: only when a window is built
    // or the user asks.
    std::uint32_t refreshMinutes = 30;
    XmlLimits xml;
    FeedLimits keys;
    // Parse errors, download failures, binding and limit warnings.
    std::FILE* diagnostics = stderr;
    // The feed and scene-tree dumps of a dropped document.
    std::FILE* dumpOut = stdout;
};

}  // namespace plimbo
