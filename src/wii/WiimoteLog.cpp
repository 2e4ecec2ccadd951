/*
 * Formats driver log lines and forwards them only while platform debug logging is enabled.
 */
#include "wii/WiimoteLog.h"

#include <cstdarg>
#include <cstdio>

#include "platform/DebugLog.h"

namespace plimbo {

void wiimoteLog(const char* format, ...) {
    if (!platform::debugEnabled()) {
        return;
    }
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // Passing the text through "%s" keeps any percent sign in it literal.
    platform::debugLog("%s", line);
}

}  // namespace plimbo
