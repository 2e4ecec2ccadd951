// Mouse and keyboard input of the character's window in the classic desktop
// encoding the event handling is written against: a key-state mask of the
// buttons and modifier keys held, 16-bit window coordinates, virtual-key
// numbers and the characters typed.
#pragma once

#include <cstdint>

#include "platform/MainWindowGeometry.h"

namespace plimbo::platform {

// Bits of MouseEvent::keyState: the buttons held (after the event: a press
// includes its button, a release no longer does) and the modifier keys held.
inline constexpr std::uint32_t kMkLButton = 0x0001;
inline constexpr std::uint32_t kMkRButton = 0x0002;
inline constexpr std::uint32_t kMkShift = 0x0004;
inline constexpr std::uint32_t kMkControl = 0x0008;
inline constexpr std::uint32_t kMkMButton = 0x0010;
inline constexpr std::uint32_t kMkXButton1 = 0x0020;
inline constexpr std::uint32_t kMkXButton2 = 0x0040;

// Virtual-key numbers of keyPressed: 0x1B escape, 0x20 space, 0x30..0x39
// digits, 0x41..0x5A letters; 0 for every other key.
inline constexpr int kVkEscape = 0x1B;
inline constexpr int kVkSpace = 0x20;

enum class MouseButton { Left, Right, Middle, Other };

// A single press, or the second press of a double click (the system's
// double-click time and distance decide).
enum class ClickKind { Single, Double };

struct MouseEvent {
    // Window (client) coordinates, cut to 16 bits the way the position is
    // packed into one 32-bit value.
    std::int16_t x = 0;
    std::int16_t y = 0;
    ScreenPoint screen;  // the same point in screen coordinates
    std::uint32_t keyState = 0;
};

}  // namespace plimbo::platform
