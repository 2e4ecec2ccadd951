// The balloon tails, bitmaps 109 and 110: 32 x 32 pixels in 16 colours, a
// white wedge with a black outline on a pure green background (the green is
// transparent on screen). 109 points down to the right, 110 is its mirror.
#pragma once

#include <array>
#include <cstdint>

namespace plimbo::resources {

struct PaletteColour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const PaletteColour&) const = default;
};

struct TailBitmap {
    static constexpr int kSize = 32;
    std::array<PaletteColour, 16> palette{};
    // Palette indices, row by row from the top.
    std::array<std::uint8_t, kSize * kSize> pixels{};

    PaletteColour at(int x, int y) const {
        return palette[pixels[static_cast<std::size_t>(y * kSize + x)]];
    }
};

// The background colour, shown as transparent.
inline constexpr PaletteColour kTailBackground{0, 255, 0};

// Bitmap 109 (kTailToRight) or 110 (kTailToLeft); null for any other id.
const TailBitmap* balloonTailBitmap(int resourceId);

}  // namespace plimbo::resources
