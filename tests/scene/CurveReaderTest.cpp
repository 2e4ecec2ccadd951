/*
 * Feeds single data-file lines to readCurve and checks the curve it builds: a key count, that many
 * time and value pairs, then one group of four tangent numbers per key, of which the first and
 * third are kept as in and out angles. The count is truncated and bounded by the words actually on
 * the line. Keys it announces but cannot find are reported through the optional count pointer or,
 * without one, on stderr. The time, value and angle arrays keep one length whatever the line
 * holds.
 */
#include "scene/CurveReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plimbo {
namespace {

// Reads a curve from a whole data-file line, the cursor standing after the
// keyword as the grammar leaves it.
std::unique_ptr<ANIM> readLine(const std::string& line, CurveConversion conversion,
                               std::size_t* droppedKeys = nullptr) {
    // fieldCount is given the line before nextWord moves past its first word, so readCurve starts
    // reading at the key count.
    TokenCursor cursor;
    cursor.fieldCount(line.c_str());
    cursor.nextWord();
    return readCurve(cursor, conversion, droppedKeys);
}

TEST(CurveReader, ConvertsValuesAsAsked) {
    struct Case {
        const char* line;
        CurveConversion conversion;
        double value;
    };
    // Worked values: 3.1415927 radians gives 180 degrees, oneMinus turns 0.25 into 0.75, and plain
    // leaves 0.25 alone; each is compared exactly.
    const Case cases[] = {
        {"rotateX: 1 0 3.1415927 0 0 0 0\n", CurveConversion::radiansToDegrees, 180.0},
        {"transparencyR: 1 0 0.25 0 0 0 0\n", CurveConversion::oneMinus, 0.75},
        {"translateX: 1 0 0.25 0 0 0 0\n", CurveConversion::plain, 0.25},
        {"rotateY: 1 0 -1.5707964 0 0 0 0\n", CurveConversion::radiansToDegrees, -90.0},
    };
    for (const auto& c : cases) {
        const auto curve = readLine(c.line, c.conversion);
        ASSERT_EQ(curve->keyCount(), 1u) << c.line;
        EXPECT_EQ(curve->keyValues[0], c.value) << c.line;
    }
}

TEST(CurveReader, ReadsPairsThenTangentGroupsKeepingTheFirstAndThird) {
    // Two keys: pairs (1.5, 10) and (30.25, 20), then groups 11 12 13 14 and 21 22 23 24, whose
    // first entries 11 and 21 become in angles and third entries 13 and 23 out angles.
    const auto curve =
        readLine("translateY: 2 1.5 10 30.25 20 11 12 13 14 21 22 23 24\n", CurveConversion::plain);
    EXPECT_EQ(curve->keyTimes, (std::vector<double>{1.5, 30.25}));
    EXPECT_EQ(curve->keyValues, (std::vector<double>{10, 20}));
    EXPECT_EQ(curve->inAngles, (std::vector<double>{11, 21}));
    EXPECT_EQ(curve->outAngles, (std::vector<double>{13, 23}));
    EXPECT_TRUE(curve->bakedValues.empty());
}

TEST(CurveReader, KeyCountIsBoundedByTheWordsOnTheLine) {
    struct Case {
        const char* line;
        std::size_t keys;
        std::size_t dropped;
    };
    const Case cases[] = {
        {"k: 0\n", 0, 0},
        {"k: -3 1 2\n", 0, 0},
        {"k: 2.9 1 2 3 4\n", 2, 0},  // N truncated toward zero
        {"k: 1 5 7\n", 1, 0},        // tangents missing: read as 0
        {"k: 1 5\n", 1, 0},          // value missing too
        {"k: 3 1 2 3 4\n", 2, 1},    // the third key has no time on the line
        {"k: 1000000000 1 2\n", 1, 999999999},
        {"k: 2147483647\n", 0, 2147483647},
        {"k: 1e300 1 2 3 4\n", 0, 0},  // saturates to a negative count
        {"k:\n", 0, 0},
    };
    for (const auto& c : cases) {
        // Preset to another value so the check also proves readCurve writes zero when nothing is
        // dropped.
        std::size_t dropped = 12345;
        const auto curve = readLine(c.line, CurveConversion::plain, &dropped);
        EXPECT_EQ(curve->keyCount(), c.keys) << c.line;
        EXPECT_EQ(dropped, c.dropped) << c.line;
        EXPECT_EQ(curve->keyTimes.size(), curve->outAngles.size()) << c.line;
        EXPECT_EQ(curve->inAngles.size(), curve->outAngles.size()) << c.line;
    }
    const auto partial = readLine("k: 1 5\n", CurveConversion::plain);
    EXPECT_EQ(partial->keyValues[0], 0.0);
    EXPECT_EQ(partial->outAngles[0], 0.0);
}

TEST(CurveReader, LinesCutShortAtEveryByteGiveConsistentCurves) {
    const std::string line = "rotateZ: 2 0 0.5 10 1.0 0 0 45 0 0 0 90 0";
    for (std::size_t length = 0; length <= line.size(); ++length) {
        std::size_t dropped = 0;
        const auto curve =
            readLine(line.substr(0, length), CurveConversion::radiansToDegrees, &dropped);
        ASSERT_LE(curve->keyCount(), 2u) << length;
        EXPECT_EQ(curve->keyTimes.size(), curve->inAngles.size());
    }
    const auto whole = readLine(line, CurveConversion::radiansToDegrees);
    // The out angles stay 45 and 90 under radiansToDegrees, so the conversion touches key values,
    // not tangent angles.
    EXPECT_EQ(whole->outAngles, (std::vector<double>{45, 90}));
    // Without a place for the count the cut is reported on stderr.
    testing::internal::CaptureStderr();
    readLine("k: 3 1 2\n", CurveConversion::plain);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("announces 3 keys"), std::string::npos);
}

}  // namespace
}  // namespace plimbo
