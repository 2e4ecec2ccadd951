// The random-action timing a feed's "animation-set" element brings: how many
// random actions, their interval and its jitter (seconds), as the
// AnimationManager's random-action settings take them.
#pragma once

#include <cstdint>

namespace plimbo {

struct RandomParams {
    std::int32_t randomMax = 0;
    std::int32_t randomTime = 10;
    std::int32_t randomJitter = 5;

    friend bool operator==(const RandomParams&, const RandomParams&) = default;
};

}  // namespace plimbo
