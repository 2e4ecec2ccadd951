#include "balloon/BalloonPlacement.h"

#include <gtest/gtest.h>

#include <limits>

namespace plimbo {
namespace {

TEST(BalloonPlacementTest, SidesOfTheScreen) {
    const DisplayGeometry geometry{1024, 768, 240, 320};
    struct Case {
        int x;
        int y;
        int width;
        int height;
        bool onRightHalf;
        int bodyX;
        int bodyY;
        int tailX;
    };
    const Case cases[] = {
        // 700 >= (1024 - 240) / 2 = 392: left of the character, 772 - width.
        {700, 300, 100, 50, true, 672, 290, 740},
        {392, 300, 100, 50, true, 364, 290, 432},
        // 0.7f * 240 is 167.99999713..., so 100 + it truncates to 267.
        {100, 300, 100, 50, false, 267, 290, 267},
        {391, 300, 100, 50, false, 558, 290, 558},
        {-50, 300, 100, 50, false, 117, 290, 117},
    };
    for (const auto& c : cases) {
        const BalloonPlacement p = placeBalloon(c.x, c.y, c.width, c.height, geometry);
        EXPECT_EQ(p.onRightHalf, c.onRightHalf) << c.x;
        EXPECT_EQ(p.bodyX, c.bodyX) << c.x;
        EXPECT_EQ(p.bodyY, c.bodyY) << c.x;
        EXPECT_EQ(p.tailX, c.tailX) << c.x;
        EXPECT_EQ(p.tailY, c.bodyY + c.height - 1) << c.x;
    }
}

TEST(BalloonPlacementTest, NeverAboveTheFirstRow) {
    const DisplayGeometry geometry{1024, 768, 240, 320};
    // y + 320 / 8 - height: 10 + 40 - 50 = 0 becomes 1; taller goes to 1 too.
    EXPECT_EQ(placeBalloon(100, 10, 80, 50, geometry).bodyY, 1);
    EXPECT_EQ(placeBalloon(100, 10, 80, 400, geometry).bodyY, 1);
    EXPECT_EQ(placeBalloon(100, 10, 80, 400, geometry).tailY, 400);
    EXPECT_EQ(placeBalloon(100, 11, 80, 50, geometry).bodyY, 1);
    EXPECT_EQ(placeBalloon(100, 12, 80, 50, geometry).bodyY, 2);
}

TEST(BalloonPlacementTest, AbsurdPositionsEndOnTheScreen) {
    const DisplayGeometry geometry{1024, 768, 240, 320};
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    const BalloonPlacement right = placeBalloon(kMax, kMax, 0, 0, geometry);
    EXPECT_EQ(right.bodyX, 1024);
    EXPECT_EQ(right.tailX, 1024);
    EXPECT_EQ(right.bodyY, 768);
    const BalloonPlacement left = placeBalloon(kMin, kMin, kMax, kMax, geometry);
    EXPECT_EQ(left.bodyY, 1);
    EXPECT_EQ(left.bodyX, 0);
    EXPECT_EQ(left.tailY, kMax);
}

// A long message beside a character near the middle of the screen used to
// run off the screen's far edge, its first or last characters unreadable.
TEST(BalloonPlacementTest, TheWholeBalloonStaysOnTheScreenAndTheTailAtTheCharacter) {
    const DisplayGeometry geometry{1024, 768, 240, 320};
    const platform::ScreenRect screen{0, 0, 1024, 768};
    struct Case {
        const char* what;
        int x, y, width, height;
        bool onRightHalf;
        int bodyX, bodyY, tailX;
    };
    const Case cases[] = {
        // Left half: the body would start at 300 + 167 = 467 and end at 1267.
        {"long, left of the middle", 300, 300, 800, 60, false, 224, 280, 467},
        // Right half: 400 - 900 + 72 = -427 would cut the first characters.
        {"long, right of the middle", 400, 300, 900, 60, true, 0, 280, 441},
        {"wider than the screen", 400, 300, 1100, 60, true, 0, 280, 441},
        {"at the right edge", 784, 300, 300, 60, true, 556, 280, 824},
        {"taller than the space above", 100, 100, 200, 400, false, 267, 1, 267},
        {"below the screen's bottom", 100, 760, 100, 20, false, 267, 748, 267},
        {"taller than the screen", 100, 100, 100, 900, false, 267, 1, 267},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BalloonPlacement p = placeBalloon(c.x, c.y, c.width, c.height, geometry, screen);
        EXPECT_EQ(p.onRightHalf, c.onRightHalf);
        EXPECT_EQ(p.bodyX, c.bodyX);
        EXPECT_EQ(p.bodyY, c.bodyY);
        EXPECT_EQ(p.tailX, c.tailX);
        EXPECT_EQ(p.tailY, c.bodyY + c.height - 1);
        if (c.width <= screen.width) {
            EXPECT_GE(p.bodyX, 0);
            EXPECT_LE(p.bodyX + c.width, screen.width);
        }
        // The tail lies under the body and within the character's width.
        EXPECT_GE(p.tailX, p.bodyX);
        EXPECT_LE(p.tailX + kBalloonTailSize, p.bodyX + c.width);
        EXPECT_GE(p.tailX + kBalloonTailSize, c.x);
        EXPECT_LE(p.tailX, c.x + geometry.windowWidth);
    }
}

// The side and the bounds come from the character's monitor: on a right
// monitor the balloon of a character on that monitor's left half goes to
// the right, and it stays within that monitor, not the desktop.
TEST(BalloonPlacementTest, SideAndBoundsFollowTheCharactersMonitor) {
    const DisplayGeometry geometry{1280, 800, 240, 320};
    struct Case {
        const char* what;
        platform::ScreenRect area;
        int x, y, width, height;
        bool onRightHalf;
        int bodyX, bodyY, tailX;
    };
    // Two 1280 x 800 side by side, the right one's middle at 1280 + 520;
    // one left of the origin; one stacked below; one under a top panel.
    const platform::ScreenRect right{1280, 0, 1280, 800};
    const platform::ScreenRect left{-1280, 0, 1280, 800};
    const platform::ScreenRect lower{0, 800, 1280, 1024};
    const platform::ScreenRect panel{0, 30, 1280, 770};
    const Case cases[] = {
        {"right monitor, its left half", right, 1700, 300, 200, 60, false, 1867, 280, 1867},
        {"right monitor, its right half", right, 1800, 300, 200, 60, true, 1672, 280, 1840},
        {"right monitor, long text", right, 1300, 300, 1200, 60, false, 1360, 280, 1467},
        // -100 - 200 + 72 truncates toward zero.
        {"left monitor, its right half", left, -100, 300, 200, 60, true, -227, 280, -59},
        {"left monitor, long text", left, -1200, 300, 1200, 60, false, -1200, 280, -1032},
        // The first row is that monitor's, not the desktop's.
        {"lower monitor", lower, 100, 810, 200, 60, false, 267, 801, 267},
        {"under a panel", panel, 100, 20, 200, 60, false, 267, 31, 267},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BalloonPlacement p = placeBalloon(c.x, c.y, c.width, c.height, geometry, c.area);
        EXPECT_EQ(p.onRightHalf, c.onRightHalf);
        EXPECT_EQ(p.bodyX, c.bodyX);
        EXPECT_EQ(p.bodyY, c.bodyY);
        EXPECT_EQ(p.tailX, c.tailX);
        EXPECT_GE(p.bodyX, c.area.left);
        EXPECT_LE(p.bodyX + c.width, c.area.right());
    }
}

}  // namespace
}  // namespace plimbo
