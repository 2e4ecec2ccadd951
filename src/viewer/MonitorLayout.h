// Which monitor the character belongs to, and where its window goes when it
// is placed again: rules over the desktop's list of monitors, so that the
// character stays on the monitor where the user left it and never ends up
// where no monitor shows it.
#pragma once

#include <cstdint>
#include <span>

#include "platform/Screen.h"

namespace plimbo {

// The monitor holding the centre of `window`; when no monitor holds it, the
// one nearest to that centre (the first of equals). Null for an empty list.
const platform::Monitor* monitorOf(std::span<const platform::Monitor> monitors,
                                   const platform::ScreenRect& window);

// The monitor marked primary; the first one when none is marked; null for an
// empty list.
const platform::Monitor* primaryMonitor(std::span<const platform::Monitor> monitors);

// The top left corner that keeps a window of the given size inside `area`:
// x = min(x, area's right - width), then at least area's left; y alike. A
// window larger than the area keeps its left (top) edge on the area's.
platform::ScreenRect keptInside(const platform::ScreenRect& window,
                                const platform::ScreenRect& area);

// Window positions travel as 16-bit words through the window system; a saved
// coordinate beyond them never was the place of a window.
inline constexpr std::int32_t kFarthestCoordinate = 32767;

enum class SavedPosition {
    Kept,            // on a monitor: pulled inside that monitor only
    MovedToPrimary,  // on no monitor (one since unplugged): pulled onto the primary
    FarOff,          // beyond any desktop: the primary monitor's top left corner
};

struct WindowPlacement {
    std::int32_t x = 0;
    std::int32_t y = 0;
    SavedPosition kind = SavedPosition::Kept;
};

// Where a window of width x height whose saved top left corner is
// (savedX, savedY) goes. A window that overlaps a monitor stays on
// monitorOf's monitor, inside its geometry; a window that overlaps none goes
// onto the primary monitor the same way. With no monitors at all the saved
// position stays as it is.
WindowPlacement placeOnMonitors(std::int32_t savedX, std::int32_t savedY, std::int32_t width,
                                std::int32_t height, std::span<const platform::Monitor> monitors);

}  // namespace plimbo
