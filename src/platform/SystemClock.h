// The real time sources: a monotonic millisecond clock (steady_clock) and the
// calendar clock with the local time of day.
#pragma once

#include "platform/Clock.h"

namespace plimbo::platform {

class SteadyClock final : public Clock {
  public:
    std::uint32_t nowMs() const override;
};

class SystemWallClock final : public WallClock {
  public:
    std::int64_t secondsSinceEpoch() const override;
    LocalTime localTime() const override;
};

}  // namespace plimbo::platform
