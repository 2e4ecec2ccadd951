// A light of the data file: colour, intensity and kind. The renderer shines
// every light along its rotated +z axis.
#pragma once

#include <cstdint>
#include <string>

#include "scene/FloatColor.h"
#include "scene/MAYANODE.h"

namespace plimbo {

struct LIGHT : MAYANODE {
    static constexpr std::int32_t kOther = 0;
    static constexpr std::int32_t kAmbient = 1;
    static constexpr std::int32_t kPoint = 2;
    static constexpr std::int32_t kDirectional = 3;

    FloatColor color{0.0f, 0.0f, 0.0f, 0.0f};  // the file never sets alpha
    double intensity = 0.0;
    std::int32_t kind = kOther;

    explicit LIGHT(std::string nodeName);
};

}  // namespace plimbo
