#include "app/MainWindowPlacement.h"

#include <algorithm>
#include <cstdint>

namespace plimbo {
namespace {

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

void placeMainWindow(ViewerSettings& settings, const DisplayGeometry& geometry,
                     platform::MainWindow& window) {
    const WindowPosition position = keptOnScreen(settings.winX, settings.winY, geometry);
    settings.winX = position.x;
    settings.winY = position.y;
    window.move(position.x, position.y);
    if (settings.topMost) {
        window.setStaysOnTop(true);
    }
    window.raise();
}

}  // namespace plimbo
