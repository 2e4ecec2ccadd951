#include "math/Angle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace plimbo {
namespace {

TEST(Angle, DegreesToRadiansRoundsThroughFloat) {
    // pi/2 as the float product, not the double pi/2: cos is about -4.4e-8.
    EXPECT_EQ(degreesToRadians(90.0), 1.5707963705062866f);
    EXPECT_NEAR(std::cos(static_cast<double>(degreesToRadians(90.0))), -4.371139e-8, 1e-13);
    EXPECT_EQ(degreesToRadians(180.0), static_cast<float>(kPiFloat));
    EXPECT_EQ(degreesToRadians(-90.0), -degreesToRadians(90.0));
    // The angle itself is rounded to float before the product.
    EXPECT_EQ(degreesToRadians(1.0000000001), degreesToRadians(1.0));
}

TEST(Angle, RadiansToDegreesGivesTheFloatResult) {
    EXPECT_EQ(radiansToDegrees(3.1415927), 180.0);
    EXPECT_EQ(radiansToDegrees(0.0), 0.0);
    const double oneRadian = radiansToDegrees(1.0);
    EXPECT_EQ(oneRadian, static_cast<double>(static_cast<float>(180.0 / kPiFloat)));
    EXPECT_NE(oneRadian, 180.0 / 3.14159265358979323846);
}

TEST(Angle, NarrowingBeyondTheFloatRangeGivesInfinity) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr float kMax = std::numeric_limits<float>::max();
    EXPECT_EQ(narrowToFloat(1e300), kInf);
    EXPECT_EQ(narrowToFloat(-1e300), -kInf);
    EXPECT_EQ(narrowToFloat(static_cast<double>(kMax)), kMax);
    // Just above the largest float still rounds down to it.
    EXPECT_EQ(narrowToFloat(static_cast<double>(kMax) * (1.0 + 1e-9)), kMax);
    EXPECT_TRUE(std::isnan(narrowToFloat(std::nan(""))));
    EXPECT_EQ(radiansToDegrees(1e300), std::numeric_limits<double>::infinity());
}

}  // namespace
}  // namespace plimbo
