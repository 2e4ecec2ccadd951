// A mesh vertex (also used for normals): the position that the deformation
// rewrites each frame and the drawing sends, the rest position as read, and
// the skin weights.
#pragma once

#include <vector>

#include "math/Vector4.h"
#include "scene/SkinWeight.h"

namespace plimbo {

struct VERTEX {
    Vector4 position{0.0, 0.0, 0.0, 1.0};
    Vector4 restPosition{0.0, 0.0, 0.0, 1.0};
    std::vector<SkinWeight> weights;

    VERTEX() = default;
    // Both position and rest position become (x, y, z, 1).
    VERTEX(double x, double y, double z) : position{x, y, z, 1.0}, restPosition{x, y, z, 1.0} {}
};

}  // namespace plimbo
