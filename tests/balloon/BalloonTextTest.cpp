/*
 * Checks how free text becomes balloon pages and lines. formatBalloonText turns raw message text
 * into display text: it drops tags, turns the first <br into a break, doubles line feeds, trims
 * trailing white space and forces breaks after 128 and 256 bytes without splitting a two-byte
 * character. balloonPageLength measures one page up to a "\0" mark. layoutBalloonLines turns a
 * page into UTF-8 runs, using the fake fixed-width metrics, so the widths and heights expected
 * below are exact.
 */
#include "balloon/BalloonText.h"

#include <gtest/gtest.h>

#include <string>

#include "balloon/BalloonLayout.h"
#include "balloon_fakes/BalloonFakes.h"

namespace plimbo {
namespace {

using platform::BalloonFont;
using platform::BalloonTextRun;
using testing::FixedWidthTextMetrics;

TEST(BalloonTextTest, FormatsFreeText) {
    // 127 single bytes put a two-byte character's lead at byte 127, so the 128-byte break can fall
    // only after its trail byte or later.
    const std::string a127(127, 'a');
    struct Case {
        const char* what;
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        {"tag dropped", "a<b>c", "ac"},
        {"only the first <br breaks", "x<br>y<br>z", "x\n\nyz"},
        {"<BR is only a tag", "x<BR>y", "xy"},
        {"a line feed is doubled", "a\nb", "a\n\nb"},
        {"unclosed tag runs to the end", "ab<c d", "ab"},
        {"a lone > is text", "a>b", "a>b"},
        {"trailing white space removed", "hi \n\r\t \n", "hi"},
        {"only white space", " \t\r\n ", ""},
        {"only a tag", "<p>", ""},
        {"leading white space kept", "  a", "  a"},
        {"break after a whole two-byte character", a127 + "\x82\xA0" + "b", a127 + "\x82\xA0\nb"},
        // 0x9F ends the character but looks like a lead byte: the break waits
        // for the next byte that cannot begin one.
        {"trail byte in the lead range", a127 + "\x88\x9F" + "bc", a127 + "\x88\x9F" + "b\nc"},
    };
    // Each case names itself, so a failing one is reported by its description.
    for (const auto& c : cases) {
        EXPECT_EQ(formatBalloonText(c.input), c.expected) << c.what;
    }
}

TEST(BalloonTextTest, LongLineBreaksAfter128And256Bytes) {
    // 300 digits give breaks after bytes 128 and 256, leaving 44 bytes on the third line.
    std::string input;
    for (int i = 0; i < 300; ++i) {
        input.push_back(static_cast<char>('0' + i % 10));
    }
    const std::string expected =
        input.substr(0, 128) + "\n" + input.substr(128, 128) + "\n" + input.substr(256);
    EXPECT_EQ(formatBalloonText(input), expected);
    // Exactly 128 bytes: the forced line feed is trailing white space.
    EXPECT_EQ(formatBalloonText(input.substr(0, 128)), input.substr(0, 128));
}

// The length runs from start through the mark's backslash. For "one\\0two" from 0 that is 4 bytes
// ("one" plus the backslash); from 5 it is 3, the rest with no mark.
TEST(BalloonTextTest, PageLengthStopsAtTheMarkAndIncludesItsBackslash) {
    struct Case {
        std::string message;
        std::size_t start;
        std::size_t expected;
    };
    const Case cases[] = {
        {"one\\0two", 0, 4}, {"one\\0two", 5, 3},
        {"one\\0two", 8, 0}, {"one\\0two", 9, 0},  // past the end, as after the last page
        {"\\0", 0, 1},       {"a\\", 0, 2},        // a backslash at the end is no mark
        {"a\\n0", 0, 4},     {"\x83\\0x", 0, 4},   // the 0x5C ends the character "so", not a mark
        {"", 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(balloonPageLength(c.message, c.start), c.expected)
            << c.message << " @" << c.start;
    }
}

TEST(BalloonLayoutTest, SplitsLinesAndAdvancesByHeightAndAQuarter) {
    const FixedWidthTextMetrics metrics;
    std::vector<BalloonTextRun> runs;
    // The doubled line feed leaves an empty middle run, so three runs advance the position three
    // times: 30 + 3 * 15 = 75.
    const std::string text = "x\n\nyz";
    const BalloonLayoutResult result =
        layoutBalloonLines(text, text.size(), 30, BalloonFont::Body, metrics, &runs);
    EXPECT_EQ(result.widestLine, 12);
    EXPECT_EQ(result.endY, 30 + 3 * 15);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].utf8, "x");
    EXPECT_EQ(runs[1].utf8, "");
    EXPECT_EQ(runs[2].utf8, "yz");
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].x, 8);
        // Each run sits 8 below the top, plus 15 for each earlier line.
        EXPECT_EQ(runs[i].y, 30 + 8 + 15 * static_cast<int>(i));
        EXPECT_EQ(runs[i].font, BalloonFont::Body);
    }
}

TEST(BalloonLayoutTest, LineEndsAndTheirCornerCases) {
    struct Case {
        const char* what;
        std::string text;
        std::size_t length;
        std::vector<std::string> lines;
    };
    // `length` caps the bytes laid out. In "\x83\\0", the 0x5C is the second byte of one
    // character, so it becomes one UTF-8 character and is no mark.
    const Case cases[] = {
        {"trailing line feed adds no line", "ab\n", 3, {"ab"}},
        {"page ends at the mark", "one\\0two", 4, {"one"}},
        {"mark first", "\\0two", 1, {""}},
        {"no bytes", "abc", 0, {}},
        {"length beyond the text", "ab", 10, {"ab"}},
        {"two-byte character with a 0x5C second byte",
         "\x83\\0",
         3,
         {"\xE3\x82\xBD"
          "0"}},
        {"Shift_JIS converted to UTF-8", "\x82\xA0\n\x82\xA2", 5, {"\xE3\x81\x82", "\xE3\x81\x84"}},
    };
    const FixedWidthTextMetrics metrics;
    for (const auto& c : cases) {
        std::vector<BalloonTextRun> runs;
        layoutBalloonLines(c.text, c.length, 0, BalloonFont::Title, metrics, &runs);
        std::vector<std::string> lines;
        for (const auto& run : runs) {
            lines.push_back(run.utf8);
        }
        EXPECT_EQ(lines, c.lines) << c.what;
    }
}

TEST(BalloonLayoutTest, WithoutRunsOnlyMeasures) {
    const FixedWidthTextMetrics metrics;
    // A null runs pointer still yields the measures: "abcd" is the widest line at 24, and two
    // Title lines advance 20 each.
    const BalloonLayoutResult result =
        layoutBalloonLines("abcd\nxy", 7, 0, BalloonFont::Title, metrics, nullptr);
    EXPECT_EQ(result.widestLine, 24);
    EXPECT_EQ(result.endY, 2 * 20);
}

}  // namespace
}  // namespace plimbo
