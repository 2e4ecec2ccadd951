#include "balloon/BalloonPlacement.h"

#include <algorithm>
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

// min(value, high), then at least low: the low end wins when the range is
// empty (a balloon larger than the area keeps its left or top edge on it).
std::int64_t keptBetween(std::int64_t value, std::int64_t low, std::int64_t high) {
    return std::max(std::min(value, high), low);
}

}  // namespace

BalloonPlacement placeBalloon(int x, int y, int balloonWidth, int balloonHeight,
                              const DisplayGeometry& geometry, const platform::ScreenRect& area) {
    BalloonPlacement placement;
    const std::int64_t middle =
        area.left + (static_cast<std::int64_t>(area.width) - geometry.windowWidth) / 2;
    placement.onRightHalf = x >= middle;
    std::int64_t tailX = 0;
    if (placement.onRightHalf) {
        placement.bodyX =
            truncateToInt(static_cast<double>(x) - balloonWidth +
                          static_cast<double>(kLeftSideFactor) * geometry.windowWidth);
        tailX = std::int64_t{placement.bodyX} + balloonWidth - kBalloonTailSize;
    } else {
        placement.bodyX = truncateToInt(
            static_cast<double>(x) + static_cast<double>(kRightSideFactor) * geometry.windowWidth);
        tailX = placement.bodyX;
    }
    std::int64_t bodyY = static_cast<std::int64_t>(y) + geometry.windowHeight / 8 - balloonHeight;
    // Clear of the first row, as the balloon always was of the screen's.
    const std::int64_t firstRow = std::int64_t{area.top} + 1;

    const std::int64_t bodyX = keptBetween(placement.bodyX, area.left, area.right() - balloonWidth);
    bodyY = keptBetween(bodyY, firstRow, area.bottom() - balloonHeight);
    placement.bodyX = clampToInt(bodyX);
    placement.bodyY = clampToInt(bodyY);
    placement.tailX =
        clampToInt(keptBetween(tailX, bodyX, bodyX + balloonWidth - kBalloonTailSize));
    placement.tailY = clampToInt(bodyY + balloonHeight - 1);
    return placement;
}

BalloonPlacement placeBalloon(int x, int y, int balloonWidth, int balloonHeight,
                              const DisplayGeometry& geometry) {
    return placeBalloon(x, y, balloonWidth, balloonHeight, geometry,
                        platform::ScreenRect{0, 0, geometry.screenWidth, geometry.screenHeight});
}

}  // namespace plimbo
