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

TEST(BalloonPlacementTest, AbsurdPositionsStayInRange) {
    const DisplayGeometry geometry{1024, 768, 240, 320};
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    const BalloonPlacement right = placeBalloon(kMax, kMax, 0, 0, geometry);
    EXPECT_EQ(right.bodyX, kMax);
    EXPECT_EQ(right.tailX, kMax - 32);
    EXPECT_EQ(right.bodyY, kMax);
    const BalloonPlacement left = placeBalloon(kMin, kMin, kMax, kMax, geometry);
    EXPECT_EQ(left.bodyY, 1);
    EXPECT_LE(left.bodyX, 0);
}

}  // namespace
}  // namespace plimbo
