// Turns premultiplied images in OpenGL's row order (bottom row first) into
// straight-alpha RGBA rows top-down, the form image files take.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "render/TextureImage.h"

namespace plimbo {

// Byte order of one pixel of the input.
enum class ChannelOrder { kRgba, kBgra };

// Returns width * height * 4 bytes (red, green, blue, alpha), top row first,
// each colour divided by its alpha (rounded, at most 255; alpha 0 gives 0),
// or an empty vector when `premultipliedBottomUp` does not hold exactly
// width * height pixels.
std::vector<std::uint8_t> toStraightTopDownRgba(std::span<const std::uint8_t> premultipliedBottomUp,
                                                std::int32_t width, std::int32_t height,
                                                ChannelOrder order);
// The same for a decoded texture.
std::vector<std::uint8_t> toStraightTopDownRgba(const TextureImage& image);

}  // namespace plimbo
