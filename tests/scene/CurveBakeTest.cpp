#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "scene/ANIM.h"

namespace plimbo {
namespace {

struct Key {
    double time;
    double value;
    double outAngle = 0.0;
};

ANIM curveOf(std::initializer_list<Key> keys) {
    ANIM curve(keys.size());
    std::size_t i = 0;
    for (const Key& key : keys) {
        curve.keyTimes[i] = key.time;
        curve.keyValues[i] = key.value;
        curve.outAngles[i] = key.outAngle;
        ++i;
    }
    return curve;
}

// Bakes that are expected to be refused print a warning; keep it off the log.
bool bakeQuietly(ANIM& curve, std::int32_t first, std::int32_t last) {
    testing::internal::CaptureStderr();
    const bool baked = curve.bake(first, last);
    testing::internal::GetCapturedStderr();
    return baked;
}

TEST(CurveBake, OneKeyFillsTheWholeTable) {
    ANIM curve = curveOf({{4, 5}});
    ASSERT_TRUE(curve.bake(1, 10));
    EXPECT_EQ(curve.bakedValues, std::vector<float>(11, 5.0));
}

TEST(CurveBake, FlatTangentsEaseInAndOut) {
    ANIM curve = curveOf({{0, 0}, {30, 10}});
    ASSERT_TRUE(curve.bake(1, 30));
    ASSERT_EQ(curve.bakedValues.size(), 31u);
    // The last sample within 0.1 of a frame wins, so frame 0 is not exactly 0.
    EXPECT_NEAR(curve.bakedValues[0], 0.000332593, 1e-9);
    EXPECT_NEAR(curve.bakedValues[1], 0.0393474, 1e-7);
    EXPECT_NEAR(curve.bakedValues[15], 5.0499993, 1e-7);
    EXPECT_NEAR(curve.bakedValues[29], 9.97354, 1e-6);
    EXPECT_EQ(curve.bakedValues[30], 10.0);
    for (std::size_t i = 1; i < curve.bakedValues.size(); ++i) {
        EXPECT_GT(curve.bakedValues[i], curve.bakedValues[i - 1]) << i;
    }
}

TEST(CurveBake, KeysOneFrameApartAreCopied) {
    ANIM curve = curveOf({{0, 3}, {1, -1}, {2, 8}, {3, 2}});
    ASSERT_TRUE(curve.bake(0, 3));
    EXPECT_EQ(curve.bakedValues, (std::vector<float>{3, -1, 8, 2}));
    // Truncated times: 0.9 and 1.9 count as frames 0 and 1; the lead-in runs
    // while the index is below the real first time.
    ANIM truncated = curveOf({{0.9, 1}, {1.9, 2}});
    ASSERT_TRUE(truncated.bake(0, 3));
    EXPECT_EQ(truncated.bakedValues, (std::vector<float>{1, 2, 2, 2}));
    // The table holds floats: values beyond their range (a corrupt file's)
    // saturate rather than turn infinite, and a NaN stays one.
    constexpr float kLargest = std::numeric_limits<float>::max();
    ANIM huge = curveOf({{0, 1e300}, {1, -1e300}, {2, std::nan("")}});
    ASSERT_TRUE(huge.bake(0, 2));
    EXPECT_EQ(huge.bakedValues[0], kLargest);
    EXPECT_EQ(huge.bakedValues[1], -kLargest);
    EXPECT_TRUE(std::isnan(huge.bakedValues[2]));
}

TEST(CurveBake, LeadInAndTailHoldTheEndKeys) {
    ANIM curve = curveOf({{5, 1}, {7, 3}});
    ASSERT_TRUE(curve.bake(0, 10));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(curve.bakedValues[i], 1.0) << i;
    }
    for (int i = 7; i <= 10; ++i) {
        EXPECT_EQ(curve.bakedValues[i], 3.0) << i;
    }
    EXPECT_GT(curve.bakedValues[6], 1.0);
    EXPECT_LT(curve.bakedValues[6], 3.0);
}

TEST(CurveBake, DescendingPairsWriteNothingAndTheLastKeyHoldsFromItsTime) {
    ANIM curve = curveOf({{10, 5}, {0, 1}});
    ASSERT_TRUE(curve.bake(0, 12));
    EXPECT_EQ(curve.bakedValues, std::vector<float>(13, 1.0));
}

// Regression: a last key before frame 0 started the tail at a negative index.
TEST(CurveBake, KeysBeforeFrameZeroHoldTheLastValueLikeEvaluate) {
    ANIM curve = curveOf({{-10, 1}, {-5, 2}});
    const double before = curve.evaluate(2);
    ASSERT_TRUE(curve.bake(0, 4));
    EXPECT_EQ(curve.bakedValues, std::vector<float>(5, before));
}

TEST(CurveBake, KeysPastTheLastFrameBakeOnlyTheTablePart) {
    ANIM curve = curveOf({{0, 0}, {100, 10}});
    ASSERT_TRUE(curve.bake(0, 30));
    ASSERT_EQ(curve.bakedValues.size(), 31u);
    EXPECT_GT(curve.bakedValues[30], 0.0);
    EXPECT_LT(curve.bakedValues[30], 10.0);
}

TEST(CurveBake, ResizeKeepsExistingEntriesAndNoKeysZeroOnlyFirstToBeforeLast) {
    ANIM curve;
    curve.bakedValues = {7, 7, 7, 7, 7};
    ASSERT_TRUE(curve.bake(2, 9));
    EXPECT_EQ(curve.bakedValues, (std::vector<float>{7, 7, 0, 0, 0, 0, 0, 0, 0, 0}));
    curve.bakedValues = {7, 7, 7, 7, 7};
    ASSERT_TRUE(curve.bake(-5, 3));
    EXPECT_EQ(curve.bakedValues, (std::vector<float>{0, 0, 0, 7}));
    ASSERT_TRUE(curve.bake(0, 0));
    EXPECT_EQ(curve.bakedValues, (std::vector<float>{0}));
}

TEST(CurveBake, SteepHandlesThatLeaveTheTableStopTheirPair) {
    // A 180-degree handle swings the curve more than a frame below frame 0.
    ANIM curve = curveOf({{0, 4, 180}, {60, 8}});
    curve.bakedValues = std::vector<float>(61, -1.0);
    ASSERT_TRUE(curve.bake(0, 60));
    EXPECT_EQ(curve.bakedValues[60], 8.0);
    EXPECT_EQ(curve.bakedValues[30], -1.0);  // never reached, kept from before
}

TEST(CurveBake, RefusedBakesLeaveTheCurveAsItWas) {
    struct Case {
        const char* what;
        std::int32_t last;
    };
    const Case cases[] = {
        {"negative last frame", -1},
        {"negative beyond the size", -2147483647},
        {"table too large", ANIM::kMaxBakedFrame + 1},
    };
    for (const auto& c : cases) {
        ANIM curve = curveOf({{0, 1}, {10, 2}});
        curve.bakedValues = {9, 9};
        EXPECT_FALSE(bakeQuietly(curve, 0, c.last)) << c.what;
        EXPECT_EQ(curve.bakedValues, (std::vector<float>{9, 9})) << c.what;
    }
    ANIM largest = curveOf({{0, 1}});
    EXPECT_TRUE(largest.bake(0, ANIM::kMaxBakedFrame));
}

// Keys jumping back and forth far beyond the table would need billions of
// samples; the bake gives up instead of hanging.
TEST(CurveBake, FoldedKeysFarOutsideTheTableRunOutOfSamplesAndAreRefused) {
    ANIM curve(200);
    for (std::size_t i = 0; i < curve.keyTimes.size(); ++i) {
        curve.keyTimes[i] = (i % 2 == 0) ? 0.0 : 1e9;
        curve.keyValues[i] = static_cast<double>(i);
    }
    EXPECT_FALSE(bakeQuietly(curve, 0, 1000));
    EXPECT_TRUE(curve.bakedValues.empty());
    ANIM ordinary = curveOf({{0, 0}, {1e9, 1}});
    EXPECT_TRUE(ordinary.bake(0, 1000));
}

}  // namespace
}  // namespace plimbo
