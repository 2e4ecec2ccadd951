// A texture image from a "texture-data" section: width x height pixels, each
// one 32-bit value with red in the lowest byte, then green, blue and alpha,
// colour premultiplied by alpha, rows from the bottom up.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace plimbo {

struct TEXTURE {
    // Larger images are refused: the upload and the text format could not
    // carry them sensibly.
    static constexpr std::int32_t kMaxSide = 8192;
    static constexpr std::int64_t kMaxPixels = 4096 * 4096;

    std::string name;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint32_t> pixels;  // empty while the size is unknown

    TEXTURE() = default;
    explicit TEXTURE(std::string textureName) : name(std::move(textureName)) {}

    // Sets the size and allocates width x height zero pixels. A size that is
    // not positive, or beyond kMaxSide / kMaxPixels, is refused: false, and
    // the texture stays as it was.
    bool allocatePixels(std::int32_t newWidth, std::int32_t newHeight);
};

}  // namespace plimbo
