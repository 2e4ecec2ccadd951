/*
 * Checks formatDecimal's output for ordinary, huge and NaN values, that parseDecimal reads it
 * back, and how parseDecimal treats characters other than digits.
 */
#include "viewer/Decimal.h"

#include <gtest/gtest.h>

#include <cmath>

namespace plimbo {
namespace {

TEST(FormatDecimal, WritesWholeNumbersAndTrimmedFractions) {
    struct Case {
        float value;
        const char* text;
    };
    // A negative value with a fraction carries a minus on both parts, and -0.5 has none on its
    // zero whole part.
    const Case cases[] = {
        {1.5f, "1.5"},   {305.0f, "305"}, {0.05f, "0.05"}, {-1.5f, "-1.-5"},
        {-0.5f, "0.-5"}, {0.0f, "0"},     {135.0f, "135"}, {30.25f, "30.25"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatDecimal(c.value), c.text) << c.value;
    }
}

TEST(FormatDecimal, HugeAndNanValuesAreClampedInsteadOfUndefined) {
    // 2147483520 is the largest float below 2^31, so huge values end there instead of overflowing
    // an int.
    EXPECT_EQ(formatDecimal(1e30f), "2147483520");
    EXPECT_EQ(formatDecimal(-1e30f), "-2147483520");
    EXPECT_EQ(formatDecimal(std::nanf("")), "0");
}

TEST(ParseDecimal, ReadsWhatFormatDecimalWrites) {
    for (const float value : {1.5f, 305.0f, 0.05f, -1.5f, 30.5f, 600.0f}) {
        EXPECT_NEAR(parseDecimal(formatDecimal(value)), value, 1e-6) << value;
    }
}

TEST(ParseDecimal, AcceptsOnlyDigitsPointMinusAndSpace) {
    struct Case {
        const char* text;
        double value;
    };
    // Spaces are skipped, a minus anywhere makes the value negative, points after the first are
    // ignored, and any other character gives 0.
    const Case cases[] = {
        {"", 0.0},  {"30.5", 30.5}, {"3x0", 0.0},   {"-1.-5", -1.5}, {"1 2", 12.0},
        {"-", 0.0}, {"12-", -12.0}, {"0.05", 0.05}, {"1.2.3", 1.23}, {"abc", 0.0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(parseDecimal(c.text), c.value) << '"' << c.text << '"';
    }
}

}  // namespace
}  // namespace plimbo
