// The identification colours of the pick pass: mesh k of the mesh list
// (every mesh counted, drawn or not) is drawn in the colour of n = k + 1
// written as three base-64 digits times 4, so that a pixel read under the
// pointer names the mesh. The background, (0, 0, 0), decodes to -1.
#pragma once

#include <cstdint>

namespace plimbo {

struct PickColor {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    friend bool operator==(const PickColor&, const PickColor&) = default;
};

// Meshes that get distinct colours: n must fit three base-64 digits.
inline constexpr std::int32_t kMaxPickableMeshes = 64 * 64 * 64 - 1;

// The colour of mesh `meshIndex` (0-based): red = 4 (n mod 64), green =
// 4 ((n / 64) mod 64), blue = 4 ((n / 4096) mod 64). Meshes from
// kMaxPickableMeshes on wrap around and share colours with earlier ones.
PickColor pickColorOf(std::int32_t meshIndex);

// The mesh index a read pixel names: 4096 (blue / 4) + 64 (green / 4) +
// red / 4 - 1, with integer divisions; -1 for the background. The caller
// checks the index against the mesh list.
std::int32_t meshIndexOfPickColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

}  // namespace plimbo
