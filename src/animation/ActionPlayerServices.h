// The platform services the action player works with. All must outlive it.
#pragma once

#include "platform/Clock.h"
#include "platform/Random.h"

namespace plimbo {

struct ActionPlayerServices {
    // Millisecond stamps: the animation clock's restarts (the clock the
    // renderer passes to updateClock) and the message expiry.
    const platform::Clock& clock;
    // Calendar seconds for the random-message interval, local time for the
    // messages tied to an hour and for "HH" and "MM".
    const platform::WallClock& wallClock;
    platform::Random& random;
};

}  // namespace plimbo
