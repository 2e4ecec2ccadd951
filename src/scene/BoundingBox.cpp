/*
 * Keeps a running minimum and maximum corner over points given one at a time, and reports the
 * box's middle. Because the empty flag makes the first point set both corners, the
 * zero-initialised corners never count as a point.
 */
#include "scene/BoundingBox.h"

namespace plimbo {

void BoundingBox::widen(float x, float y, float z) {
    const std::array<float, 3> point{x, y, z};
    if (empty) {
        minimum = point;
        maximum = point;
        empty = false;
        return;
    }
    for (std::size_t axis = 0; axis < 3; ++axis) {
        if (point[axis] < minimum[axis]) {
            minimum[axis] = point[axis];
        }
        if (point[axis] > maximum[axis]) {
            maximum[axis] = point[axis];
        }
    }
}

std::array<float, 3> BoundingBox::centre() const {
    // On a box that is still empty, both corners are still zero, so this gives the origin.
    return {(minimum[0] + maximum[0]) * 0.5f, (minimum[1] + maximum[1]) * 0.5f,
            (minimum[2] + maximum[2]) * 0.5f};
}

}  // namespace plimbo
