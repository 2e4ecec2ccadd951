// Which kind of node the attribute lines of a data file describe at the
// moment. Only section keywords change it; the values are those the file
// format has always used.
#pragma once

#include <cstdint>

namespace plimbo {

enum class ParseState : std::int32_t {
    none = 0,
    mesh = 1,
    joint = 2,
    skinCluster = 3,
    camera = 4,
    textureData = 5,
    animationSet = 6,
    light = 7,
    blend = 8,
    equipmentGroup = 9,
};

}  // namespace plimbo
