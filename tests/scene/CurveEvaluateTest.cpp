#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "scene/ANIM.h"

namespace plimbo {
namespace {

struct Key {
    double time;
    double value;
};

ANIM curveOf(std::initializer_list<Key> keys) {
    ANIM curve(keys.size());
    std::size_t i = 0;
    for (const Key& key : keys) {
        curve.keyTimes[i] = key.time;
        curve.keyValues[i] = key.value;
        ++i;
    }
    return curve;
}

TEST(CurveEvaluate, InterpolatesBetweenKeysAndHoldsOutside) {
    const ANIM curve = curveOf({{10, 2}, {20, 4}});
    struct Case {
        std::int32_t frame;
        double value;
    };
    const Case cases[] = {{15, 3}, {5, 2}, {25, 4}, {10, 2}, {20, 4}, {-100, 2}, {12, 2.4}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(curve.evaluate(c.frame), c.value) << c.frame;
    }
    EXPECT_EQ(ANIM().evaluate(0), 0.0);
    EXPECT_EQ(ANIM().evaluate(-5), 0.0);
}

TEST(CurveEvaluate, TruncatedTimesFindNeighboursButInterpolationUsesTheRealTimes) {
    const ANIM curve = curveOf({{9.7, 0}, {19.7, 10}});
    EXPECT_EQ(curve.evaluate(9), 0.0);  // key 0 counts as frame 9: an exact hit
    EXPECT_DOUBLE_EQ(curve.evaluate(12), 10.0 * (12 - 9.7) / 10.0);
    EXPECT_EQ(curve.evaluate(19), 10.0);
    EXPECT_EQ(curve.evaluate(8), 0.0);
}

TEST(CurveEvaluate, BakedTableWinsInsideItsRangeOnly) {
    ANIM curve = curveOf({{0, 100}, {10, 200}});
    curve.bakedValues = {1, 2, 3};
    EXPECT_EQ(curve.evaluate(1), 2.0);
    EXPECT_EQ(curve.evaluate(3), 130.0);   // past the table: the keys again
    EXPECT_EQ(curve.evaluate(-1), 100.0);  // negative frames never use the table
}

// Regression: two keys at one time divided 0 by 0.
TEST(CurveEvaluate, KeysSharingATimeGiveTheLaterKeyInsteadOfNaN) {
    const ANIM step = curveOf({{0, 1}, {10, 2}, {10, 5}, {20, 5}});
    EXPECT_EQ(step.evaluate(10), 5.0);
    EXPECT_DOUBLE_EQ(step.evaluate(5), 1.5);
}

TEST(CurveEvaluate, CorruptKeyTimesGiveNumbersNotUndefinedBehaviour) {
    const ANIM curve =
        curveOf({{std::numeric_limits<double>::quiet_NaN(), 1}, {1e300, 2}, {-1e300, 3}});
    // Whatever the times, a value comes from the keys' values: a finite
    // number between the smallest and the largest of them.
    for (std::int32_t frame : {std::numeric_limits<std::int32_t>::min(), -1, 0, 1,
                               std::numeric_limits<std::int32_t>::max()}) {
        const double value = curve.evaluate(frame);
        EXPECT_TRUE(std::isfinite(value)) << "frame " << frame << " gave " << value;
        EXPECT_GE(value, 1.0) << "frame " << frame;
        EXPECT_LE(value, 3.0) << "frame " << frame;
    }
    // Lists of unequal length (built by hand) are read only as far as both go.
    ANIM ragged;
    ragged.keyTimes = {0, 10, 20};
    ragged.keyValues = {5};
    EXPECT_EQ(ragged.evaluate(15), 5.0);
}

}  // namespace
}  // namespace plimbo
