// A decoded texture as the upload takes it: width x height pixels, rows from
// the bottom row up, each pixel one 32-bit value whose bytes from the lowest up
// are red, green, blue, alpha, with the colour premultiplied by alpha.
#pragma once

#include <cstdint>
#include <vector>

namespace plimbo {

struct TextureImage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint32_t> pixels;  // width * height values
};

// The 32-bit value of one pixel from its four bytes.
constexpr std::uint32_t packRgba(std::uint32_t red, std::uint32_t green, std::uint32_t blue,
                                 std::uint32_t alpha) {
    return red | (green << 8) | (blue << 16) | (alpha << 24);
}
constexpr std::uint8_t redOf(std::uint32_t pixel) {
    return pixel & 0xFF;
}
constexpr std::uint8_t greenOf(std::uint32_t pixel) {
    return (pixel >> 8) & 0xFF;
}
constexpr std::uint8_t blueOf(std::uint32_t pixel) {
    return (pixel >> 16) & 0xFF;
}
constexpr std::uint8_t alphaOf(std::uint32_t pixel) {
    return pixel >> 24;
}

}  // namespace plimbo
