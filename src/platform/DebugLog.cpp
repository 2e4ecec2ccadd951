/*
 * Writes printf-style diagnostics to stderr, but only when PLIMBO_DEBUG is set.
 */
#include "platform/DebugLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace plimbo::platform {

bool debugEnabled() {
    // Read once, on the first call, so later changes to the environment are ignored.
    static const bool enabled = std::getenv("PLIMBO_DEBUG") != nullptr;
    return enabled;
}

void debugLog(const char* format, ...) {
    if (!debugEnabled()) {
        return;
    }
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}

}  // namespace plimbo::platform
