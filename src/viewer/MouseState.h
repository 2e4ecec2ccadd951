// The last mouse position in window coordinates, the button being tracked
// and the request to update the window with the next frame.
#pragma once

#include <cstdint>

namespace plimbo {

enum class TrackedButton : std::uint32_t { None = 0, Left = 0x201, Right = 0x204 };

struct MouseState {
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::uint32_t reserved = 0;
    TrackedButton buttonMessage = TrackedButton::None;
    // The next rendered frame transfers its image even when nothing moved;
    // the renderer clears it.
    bool refresh = false;
};

}  // namespace plimbo
