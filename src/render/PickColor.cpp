/*
 * Converts mesh indexes to pick colours and back. The two functions invert each other for every
 * index from 0 to kMaxPickableMeshes - 1.
 */
#include "render/PickColor.h"

namespace plimbo {

PickColor pickColorOf(std::int32_t meshIndex) {
    // Unsigned arithmetic: a negative index wraps instead of overflowing.
    const std::uint32_t n = static_cast<std::uint32_t>(meshIndex) + 1u;
    return PickColor{static_cast<std::uint8_t>(4u * (n % 64u)),
                     static_cast<std::uint8_t>(4u * ((n / 64u) % 64u)),
                     static_cast<std::uint8_t>(4u * ((n / 4096u) % 64u))};
}

std::int32_t meshIndexOfPickColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    // For example, mesh 64 gives n = 65 and colour (4, 4, 0); decoding gives 64 + 1 - 1 = 64.
    const std::int32_t n = 4096 * (blue / 4) + 64 * (green / 4) + red / 4;
    return n - 1;
}

}  // namespace plimbo
