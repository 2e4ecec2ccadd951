#include "balloon/BalloonPlacement.h"

#include <cstdint>
#include <limits>

namespace plimbo {
namespace {

constexpr float kLeftSideFactor = 0.3f;
constexpr float kRightSideFactor = 0.7f;

// Truncates toward zero; values beyond the int range (only from absurd window
// positions) stop at its ends instead of being undefined.
int truncateToInt(double value) {
    constexpr double kLowest = std::numeric_limits<int>::min();
    constexpr double kHighest = std::numeric_limits<int>::max();
    if (!(value > kLowest)) {
        return std::numeric_limits<int>::min();
    }
    if (value >= kHighest) {
        return std::numeric_limits<int>::max();
    }
    return static_cast<int>(value);
}

int clampToInt(std::int64_t value) {
    if (value < std::numeric_limits<int>::min()) {
        return std::numeric_limits<int>::min();
    }
    if (value > std::numeric_limits<int>::max()) {
        return std::numeric_limits<int>::max();
    }
    return static_cast<int>(value);
}

}  // namespace

BalloonPlacement placeBalloon(int x, int y, int balloonWidth, int balloonHeight,
                              const DisplayGeometry& geometry) {
    BalloonPlacement placement;
    const std::int64_t middle =
        (static_cast<std::int64_t>(geometry.screenWidth) - geometry.windowWidth) / 2;
    placement.onRightHalf = x >= middle;
    if (placement.onRightHalf) {
        placement.bodyX =
            truncateToInt(static_cast<double>(x) - balloonWidth +
                          static_cast<double>(kLeftSideFactor) * geometry.windowWidth);
        placement.tailX = clampToInt(static_cast<std::int64_t>(placement.bodyX) + balloonWidth -
                                     kBalloonTailSize);
    } else {
        placement.bodyX = truncateToInt(
            static_cast<double>(x) + static_cast<double>(kRightSideFactor) * geometry.windowWidth);
        placement.tailX = placement.bodyX;
    }
    const std::int64_t bodyY =
        static_cast<std::int64_t>(y) + geometry.windowHeight / 8 - balloonHeight;
    placement.bodyY = bodyY <= 0 ? 1 : clampToInt(bodyY);
    placement.tailY = clampToInt(static_cast<std::int64_t>(placement.bodyY) + balloonHeight - 1);
    return placement;
}

}  // namespace plimbo
