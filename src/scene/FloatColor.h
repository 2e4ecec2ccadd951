// A single-precision RGBA colour, components 0 to 1, as materials and lights
// hand them to the renderer.
#pragma once

#include <array>

namespace plimbo {

using FloatColor = std::array<float, 4>;

}  // namespace plimbo
