/*
 * Builds two palette-indexed tail bitmaps from one character art, the second mirrored left to
 * right, and hands them out by resource id. Each pixel is an index into the 16-colour palette that
 * is copied into every bitmap. Both bitmaps are built on the first call, as function-local
 * statics, and the returned pointers stay valid for the rest of the program.
 */
#include "resources/BalloonTails.h"

#include <cstddef>
#include <string_view>

#include "resources/ResourceIds.h"

namespace plimbo::resources {
namespace {

// The 16-colour palette of the system's standard bitmaps.
// clang-format off
constexpr std::array<PaletteColour, 16> kPalette{{
    {0, 0, 0},
    {128, 0, 0},
    {0, 128, 0},
    {128, 128, 0},
    {0, 0, 128},
    {128, 0, 128},
    {0, 128, 128},
    {192, 192, 192},
    {128, 128, 128},
    {255, 0, 0},
    {0, 255, 0},
    {255, 255, 0},
    {0, 0, 255},
    {255, 0, 255},
    {0, 255, 255},
    {255, 255, 255},
}};
// clang-format on
constexpr std::uint8_t kBlack = 0;
// Index 10 of kPalette is {0, 255, 0}. It fills the '.' background and any other character of the
// art.
constexpr std::uint8_t kGreen = 10;
constexpr std::uint8_t kWhite = 15;

// Bitmap 109: '.' background, '#' outline, 'o' white. The top row is open
// (white between the two outline ends) because it lies over the body's
// bottom outline and joins the tail to the body.
// clang-format off
constexpr std::array<std::string_view, TailBitmap::kSize> kTailToRightArt{
    "#ooooooooooooo#.................",
    ".#ooooooooooooo#................",
    "..#oooooooooooo#................",
    "...#oooooooooooo#...............",
    "....#ooooooooooo#...............",
    ".....#ooooooooooo#..............",
    "......#oooooooooo#..............",
    ".......#oooooooooo#.............",
    "........#ooooooooo#.............",
    ".........#ooooooooo#............",
    "..........#oooooooo#............",
    "...........#oooooooo#...........",
    "............#ooooooo#...........",
    ".............#ooooooo#..........",
    "..............#oooooo#..........",
    "...............#oooooo#.........",
    "................#ooooo#.........",
    ".................#ooooo#........",
    "..................#oooo#........",
    "...................#oooo#.......",
    "....................#ooo#.......",
    ".....................#ooo#......",
    "......................#oo#......",
    ".......................#oo#.....",
    "........................#o#.....",
    ".........................#o#....",
    "..........................##....",
    "...........................##...",
    "............................#...",
    ".............................#..",
    "................................",
    "................................",
};
// clang-format on

std::uint8_t paletteIndex(char art) {
    // Any character other than '#' or 'o' maps to the background index, not only '.'.
    switch (art) {
        case '#':
            return kBlack;
        case 'o':
            return kWhite;
        default:
            return kGreen;
    }
}

// Pixels are stored row-major at y * kSize + x, in the art's own row order. Mirroring reverses
// only the columns: with the 32-wide art, x = 0 reads column 31. The open top row therefore stays
// at the top in both bitmaps.
TailBitmap makeTail(bool mirrored) {
    TailBitmap bitmap;
    bitmap.palette = kPalette;
    for (int y = 0; y < TailBitmap::kSize; ++y) {
        for (int x = 0; x < TailBitmap::kSize; ++x) {
            const int column = mirrored ? TailBitmap::kSize - 1 - x : x;
            bitmap.pixels[static_cast<std::size_t>(y * TailBitmap::kSize + x)] = paletteIndex(
                kTailToRightArt[static_cast<std::size_t>(y)][static_cast<std::size_t>(column)]);
        }
    }
    return bitmap;
}

}  // namespace

// The statics are built once, and C++ makes their first initialisation thread-safe. Any id other
// than the two tail ids gets null.
const TailBitmap* balloonTailBitmap(int resourceId) {
    static const TailBitmap toRight = makeTail(false);
    static const TailBitmap toLeft = makeTail(true);
    if (resourceId == kTailToRight) {
        return &toRight;
    }
    if (resourceId == kTailToLeft) {
        return &toLeft;
    }
    return nullptr;
}

}  // namespace plimbo::resources
