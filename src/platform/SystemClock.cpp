/*
 * Reads the real clocks: steady_clock for elapsed milliseconds, and time() with localtime_r for
 * seconds since the epoch and the local hour and minute.
 */
#include "platform/SystemClock.h"

#include <chrono>
#include <ctime>

namespace plimbo::platform {

std::uint32_t SteadyClock::nowMs() const {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    // The cast keeps only the low 32 bits, so the value wraps about every 49.7 days and
    // differences between readings are what stay meaningful.
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

std::int64_t SystemWallClock::secondsSinceEpoch() const {
    return static_cast<std::int64_t>(std::time(nullptr));
}

LocalTime SystemWallClock::localTime() const {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    // localtime_r fills the caller's own tm, so calls from several threads share no static buffer.
    localtime_r(&now, &parts);
    return LocalTime{parts.tm_hour, parts.tm_min};
}

}  // namespace plimbo::platform
