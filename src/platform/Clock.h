// Time sources of the program, injectable so that tests run on fake time.
// Clock: a monotonic millisecond stamp that wraps at 32 bits; compare stamps
// only by unsigned subtraction. WallClock: calendar seconds and local time of
// day, for the messages that depend on the hour.
#pragma once

#include <cstdint>

namespace plimbo::platform {

class Clock {
  public:
    virtual ~Clock() = default;
    virtual std::uint32_t nowMs() const = 0;
};

struct LocalTime {
    int hour = 0;    // 0..23
    int minute = 0;  // 0..59
};

class WallClock {
  public:
    virtual ~WallClock() = default;
    virtual std::int64_t secondsSinceEpoch() const = 0;
    virtual LocalTime localTime() const = 0;
};

}  // namespace plimbo::platform
