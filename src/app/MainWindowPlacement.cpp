/*
 * Places a new character window on screen. keptOnScreen clamps a saved position to one screen at
 * the origin. placeMainWindow takes the position placeOnMonitors gives and reports a saved
 * position far off every screen. It then writes the result back into the settings, moves the
 * window there, keeps it above other windows when the setting asks, and raises it. The one-screen
 * overload builds a single monitor the size of the geometry's screen and forwards to the monitor
 * version.
 */
#include "app/MainWindowPlacement.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace plimbo {
namespace {

// Clamps into [0, screen - window], and 0 wins when the window is larger than the screen. Saved
// 1800, screen 1920, window 240 gives min(1800, 1680) = 1680; saved -50 gives 0; screen 200 and
// window 240 give a limit of -40, then 0.
std::int32_t keptInside(std::int32_t saved, std::int32_t screen, std::int32_t window) {
    // 64 bits: a saved value near the 32-bit limits must not overflow.
    const std::int64_t limit = std::int64_t{screen} - window;
    return static_cast<std::int32_t>(
        std::max<std::int64_t>(std::min<std::int64_t>(saved, limit), 0));
}

}  // namespace

WindowPosition keptOnScreen(int savedX, int savedY, const DisplayGeometry& geometry) {
    return WindowPosition{keptInside(savedX, geometry.screenWidth, geometry.windowWidth),
                          keptInside(savedY, geometry.screenHeight, geometry.windowHeight)};
}

WindowPlacement placeMainWindow(ViewerSettings& settings, const DisplayGeometry& geometry,
                                std::span<const platform::Monitor> monitors,
                                platform::MainWindow& window) {
    const WindowPlacement placed = placeOnMonitors(
        settings.winX, settings.winY, geometry.windowWidth, geometry.windowHeight, monitors);
    // The message shows the saved values because the settings are overwritten with the placed ones
    // just below.
    if (placed.kind == SavedPosition::FarOff) {
        std::fprintf(stderr,
                     "plimbo: the saved window position (%d, %d) is far off every screen; the "
                     "character starts at the top left of the primary monitor\n",
                     static_cast<int>(settings.winX), static_cast<int>(settings.winY));
    }
    settings.winX = placed.x;
    settings.winY = placed.y;
    window.move(placed.x, placed.y);
    if (settings.topMost) {
        window.setStaysOnTop(true);
    }
    window.raise();
    return placed;
}

void placeMainWindow(ViewerSettings& settings, const DisplayGeometry& geometry,
                     platform::MainWindow& window) {
    const platform::ScreenRect screen{0, 0, geometry.screenWidth, geometry.screenHeight};
    const platform::Monitor single{screen, screen, true};
    placeMainWindow(settings, geometry, std::span(&single, 1), window);
}

}  // namespace plimbo
