/*
 * Turns premultiplied, bottom-up pixels into straight-alpha RGBA rows top-down. The texture
 * overload first unpacks each 32-bit pixel into red, green, blue and alpha bytes, then goes
 * through the byte version.
 */
#include "render/StraightAlpha.h"

#include <algorithm>
#include <cstddef>

namespace plimbo {
namespace {

std::uint8_t unpremultiply(std::uint32_t channel, std::uint32_t alpha) {
    if (alpha == 0) {
        return 0;
    }
    // Rounded division: channel 100 with alpha 128 gives (25500 + 64) / 128 = 199; a channel above
    // its alpha, such as 200 over 100, gives 510 and is capped at 255.
    return static_cast<std::uint8_t>(
        std::min<std::uint32_t>(255, (channel * 255 + alpha / 2) / alpha));
}

bool validSize(std::int32_t width, std::int32_t height, std::size_t pixels) {
    return width > 0 && height > 0 &&
           static_cast<std::size_t>(width) * static_cast<std::size_t>(height) == pixels;
}

}  // namespace

std::vector<std::uint8_t> toStraightTopDownRgba(std::span<const std::uint8_t> premultipliedBottomUp,
                                                std::int32_t width, std::int32_t height,
                                                ChannelOrder order) {
    if (premultipliedBottomUp.size() % 4 != 0 ||
        !validSize(width, height, premultipliedBottomUp.size() / 4)) {
        return {};
    }
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    // For BGRA, red sits at byte 2 and blue at byte 0; green and alpha stay at bytes 1 and 3.
    const std::size_t redAt = order == ChannelOrder::kRgba ? 0 : 2;
    const std::size_t blueAt = 2 - redAt;
    std::vector<std::uint8_t> out(premultipliedBottomUp.size());
    for (std::int32_t row = 0; row < height; ++row) {
        const std::uint8_t* in =
            premultipliedBottomUp.data() + static_cast<std::size_t>(height - 1 - row) * rowBytes;
        std::uint8_t* to = out.data() + static_cast<std::size_t>(row) * rowBytes;
        for (std::size_t x = 0; x < rowBytes; x += 4) {
            const std::uint32_t alpha = in[x + 3];
            to[x + 0] = unpremultiply(in[x + redAt], alpha);
            to[x + 1] = unpremultiply(in[x + 1], alpha);
            to[x + 2] = unpremultiply(in[x + blueAt], alpha);
            to[x + 3] = static_cast<std::uint8_t>(alpha);
        }
    }
    return out;
}

std::vector<std::uint8_t> toStraightTopDownRgba(const TextureImage& image) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(image.pixels.size() * 4);
    for (const std::uint32_t pixel : image.pixels) {
        // Unpacking by value rather than by memory order keeps the bytes in RGBA order whatever
        // the machine's byte order.
        bytes.insert(bytes.end(), {redOf(pixel), greenOf(pixel), blueOf(pixel), alphaOf(pixel)});
    }
    return toStraightTopDownRgba(bytes, image.width, image.height, ChannelOrder::kRgba);
}

}  // namespace plimbo
