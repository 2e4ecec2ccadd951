// A joint of the skeleton: its orientation, rest translation, the rotation
// last used (from the curves while playing, or from dragging) and the
// rotation limits for dragging, all angles in degrees.
#pragma once

#include <array>
#include <string>

#include "math/Vector4.h"
#include "scene/MAYANODE.h"

namespace plimbo {

struct JOINT : MAYANODE {
    Vector4 jointOrientation{0.0, 0.0, 0.0, 1.0};  // degrees as read
    Vector4 translation{0.0, 0.0, 0.0, 1.0};
    std::array<double, 3> currentRotate{};   // x, y, z
    std::array<double, 3> limitRotateMin{};  // x, y, z
    std::array<double, 3> limitRotateMax{};

    explicit JOINT(std::string nodeName);
};

}  // namespace plimbo
