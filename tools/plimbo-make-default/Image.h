// An RGBA picture with straight (not premultiplied) alpha, colour channels
// from 0 to 1, row 0 at the bottom as OpenGL stores textures.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace plimbo::makedefault {

using Rgba = std::array<double, 4>;

struct Image {
    int width = 0;
    int height = 0;
    std::vector<Rgba> pixels;  // width * height, bottom row first

    Image(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h) {}
    Rgba& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    const Rgba& at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

inline std::uint8_t toByte(double v) {
    const double c = v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
    return static_cast<std::uint8_t>(c * 255.0 + 0.5);
}

}  // namespace plimbo::makedefault
