// Screen positions of the character's window: a point and a rectangle in
// screen pixels (x to the right, y down), right and bottom exclusive.
#pragma once

#include <cstdint>

namespace plimbo::platform {

struct ScreenPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;

    bool operator==(const ScreenPoint&) const = default;
};

struct WindowRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    bool operator==(const WindowRect&) const = default;
};

}  // namespace plimbo::platform
