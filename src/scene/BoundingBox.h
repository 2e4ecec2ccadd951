// The model's axis-aligned bounding box in single precision, widened by the
// vertices of the "BBX" mesh; it frames the default camera and the model
// centre.
#pragma once

#include <array>

namespace plimbo {

struct BoundingBox {
    std::array<float, 3> minimum{};  // x, y, z
    std::array<float, 3> maximum{};
    bool empty = true;

    // The first point sets both corners; later ones widen each axis where
    // they lie outside.
    void widen(float x, float y, float z);
    // (minimum + maximum) * 0.5 per axis, in float.
    std::array<float, 3> centre() const;
};

}  // namespace plimbo
