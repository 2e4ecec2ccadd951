/*
 * Checks TokenCursor, where fieldCount points the cursor at a text and counts its blank-separated
 * fields, after which nextWord, nextNumber and nextInt consume them in order from position(); it
 * also checks the free converters leadingNumber, leadingInteger, truncateToInt32 and
 * saturateToInt32. Number reading is held to atof and atoi in the C locale, with out-of-range
 * values saturating, and decimal results must match std::from_chars bit for bit. The fast paths,
 * the length-given field count and the direct parse in nextNumber, are compared on random texts
 * with slow references, so any change must keep every result identical.
 */
#include "data/TokenCursor.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "support/RandomTexts.h"

namespace plimbo {
namespace {

// Reads words until nextWord returns an empty string, which it does at a line end or the end of
// the text, so only the words before the first newline are collected.
std::vector<std::string> words(const char* text) {
    TokenCursor cursor;
    cursor.fieldCount(text);
    std::vector<std::string> result;
    for (std::string word = cursor.nextWord(); !word.empty(); word = cursor.nextWord()) {
        result.push_back(word);
    }
    return result;
}

TEST(TokenCursor, FieldCountCountsATrailingBlankAsAField) {
    struct Case {
        const char* text;
        int fields;
    };
    // Leading blanks are skipped, but each blank run after a word starts a new field even when
    // nothing follows: "a  " gives 2, and "a b c" with its newline gives 4 because the newline is
    // such a run; the three UTF-8 bytes of the last case count as a word.
    const Case cases[] = {
        {"", 0}, {"a", 1}, {"a b c\n", 4}, {"  a", 1}, {"a  ", 2}, {"\xe3\x81\x82 b\r", 3},
    };
    TokenCursor cursor;
    for (const auto& c : cases) {
        EXPECT_EQ(cursor.fieldCount(c.text), c.fields) << '"' << c.text << '"';
    }
}

TEST(TokenCursor, QuotesAndParenthesesKeepBlanksInsideAWord) {
    EXPECT_EQ(words("  \"a b\" (c d) e"), (std::vector<std::string>{"\"a b\"", "(c d)", "e"}));
    EXPECT_EQ(words("(a (b c) d) e"), (std::vector<std::string>{"(a (b c) d)", "e"}));
    // A closing parenthesis first makes the depth negative: blanks no longer end the word.
    EXPECT_EQ(words(") a b"), (std::vector<std::string>{") a b"}));
}

TEST(TokenCursor, NextWordStopsAtLineEndsButSkipsOnlyBlanksAfterAWord) {
    TokenCursor cursor;
    cursor.fieldCount("key\t value\n");
    EXPECT_EQ(cursor.nextWord(), "key");
    EXPECT_STREQ(cursor.position(), "value\n");
    EXPECT_EQ(cursor.nextWord(), "value");
    // Unlike the tab and space after key, the newline is not skipped, so the cursor stays on it
    // and the word read there is empty.
    EXPECT_STREQ(cursor.position(), "\n");
    EXPECT_EQ(cursor.nextWord(), "");
}

TEST(TokenCursor, WordsLongerThanAnyFixedBufferAreReadWhole) {
    const std::string longWord(5000, 'x');
    const std::string text = longWord + " y\n";
    EXPECT_EQ(words(text.c_str()), (std::vector<std::string>{longWord, "y"}));
}

TEST(TokenCursor, NumbersFollowAtofInTheCLocale) {
    struct Case {
        const char* text;
        double number;
        std::int32_t integer;
    };
    // nextInt reads the whole number and keeps its low 32 bits, so 1e3 gives 1000 and 4294967295,
    // with all 32 bits set, gives -1, while unparsable text such as abc or --1 gives 0.
    const Case cases[] = {
        {"1.5", 1.5, 1},       {"-2.75", -2.75, -2},
        {"abc", 0.0, 0},       {"3abc", 3.0, 3},
        {"+4", 4.0, 4},        {".5", 0.5, 0},
        {"1e3", 1000.0, 1000}, {"4294967295", 4294967295.0, -1},
        {"--1", 0.0, 0},
    };
    for (const auto& c : cases) {
        TokenCursor cursor;
        cursor.fieldCount(c.text);
        EXPECT_EQ(cursor.nextNumber(), c.number) << c.text;
        // Calling fieldCount again rewinds the cursor to the start of the text, so nextInt reads
        // the same word nextNumber just consumed.
        cursor.fieldCount(c.text);
        EXPECT_EQ(cursor.nextInt(), c.integer) << c.text;
    }
}

// The bits from_chars gives for the leading number of `text` (no sign).
double fromChars(const std::string& text) {
    double value = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

TEST(TokenCursor, NumbersReadOnTheShortPathAreTheDoublesFromCharsGives) {
    // Shapes at the edges of the short path: an 'e' without digits, a
    // mantissa just past 2^53, eighteen and nineteen digits, exponents
    // at and past 22, leading zeros that do not count as digits.
    const std::vector<std::string> edges = {"1.",
                                            "1e",
                                            "1e+",
                                            "1e-x",
                                            "9007199254740992",
                                            "9007199254740993",
                                            "123456789012345678",
                                            "1234567890123456789",
                                            "1e22",
                                            "1e23",
                                            "1e-22",
                                            "1e-23",
                                            "0.000000000000000000000123",
                                            "000000000000000000000000000001.5",
                                            "0.1",
                                            "0.3",
                                            "2.675",
                                            "1.7976931348623157e308",
                                            "4.9e-324",
                                            "123.456e-5",
                                            "7E2"};
    // Doubles are compared for equality, not closeness: each value must be the exact double
    // from_chars picks, and the negated text must give exactly its negation.
    for (const std::string& text : edges) {
        EXPECT_EQ(leadingNumber(text), fromChars(text)) << text;
        EXPECT_EQ(leadingNumber("-" + text), -fromChars(text)) << text;
    }
    // And many written the way exporters write them.
    std::mt19937_64 random(2008);
    for (int i = 0; i < 200000; ++i) {
        std::string text = std::to_string(random() % 1000000);
        if (random() % 4 != 0) {
            // Shifting a 64-bit random value right by 0 to 63 bits gives fractions of 1 to 20
            // digits; the exponent, when one is added, lies in -30 to 30.
            text += "." + std::to_string(random() >> (random() % 64));
        }
        if (random() % 3 == 0) {
            text += "e" + std::to_string(static_cast<int>(random() % 61) - 30);
        }
        const double expected = fromChars(text);
        // ASSERT stops at the first mismatch, so a broken parser cannot flood the output with
        // 200000 failures.
        ASSERT_EQ(leadingNumber(text), expected) << text;
    }
}

TEST(TokenCursor, OutOfRangeNumbersSaturateInsteadOfBeingUndefined) {
    TokenCursor cursor;
    // Read in order, 1e999 overflows to infinity and 1e-999 underflows to zero.
    cursor.fieldCount("1e999 1e-999 nan");
    EXPECT_TRUE(std::isinf(cursor.nextNumber()));
    EXPECT_EQ(cursor.nextNumber(), 0.0);
    EXPECT_EQ(truncateToInt32(std::nan("")), 0);
    EXPECT_EQ(truncateToInt32(1e30), -1);  // INT64_MAX keeps all low bits set
    EXPECT_EQ(truncateToInt32(-1e30), 0);  // INT64_MIN has no low bits set
}

TEST(TokenCursor, SaturatedIntegersStopAtTheEndsOfTheRange) {
    // Values are truncated toward zero and then clamped to the int32 range, and NaN gives 0;
    // 4294967295 clamps to 2147483647, unlike the -1 that nextInt gives above.
    const std::pair<double, std::int32_t> cases[] = {
        {5.9, 5},
        {-5.9, -5},
        {99999999999.0, 2147483647},
        {-99999999999.0, -2147483647 - 1},
        {std::nan(""), 0},
        {4294967295.0, 2147483647},
    };
    for (const auto& [value, integer] : cases) {
        EXPECT_EQ(saturateToInt32(value), integer) << value;
    }
}

TEST(TokenCursor, LeadingIntegerFollowsAtoiAndSaturates) {
    // Parsing stops at the first character that is not a digit, as atoi does, so 7.9 gives 7 and
    // 1e3 gives 1, unlike nextInt; values past either end clamp to INT32_MAX or INT32_MIN.
    const std::pair<const char*, std::int32_t> cases[] = {
        {"42", 42},
        {"  -7x", -7},
        {"+3", 3},
        {"7.9", 7},
        {"1e3", 1},
        {"", 0},
        {"x1", 0},
        {"--1", 0},
        {"2147483647", 2147483647},
        {"2147483648", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"-99999999999999999999", -2147483647 - 1},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(leadingInteger(text), value) << text;
    }
}

}  // namespace
}  // namespace plimbo

namespace plimbo {
namespace {

// The loader counts fields eight bytes at a time when it knows the length;
// on any text, NULs and bytes above 0x7F included, that must give what the
// byte-wise count gives.
int fieldCountByteByByte(const char* text) {
    // Counts one field per pass whether or not a word follows the blanks, so trailing blanks add a
    // field; the first NUL ends the text.
    int count = 0;
    const char* p = text;
    while (*p != '\0') {
        while (isDataSpace(*p)) {
            ++p;
        }
        while (*p != '\0' && !isDataSpace(*p)) {
            ++p;
        }
        ++count;
    }
    return count;
}

TEST(TokenCursor, FieldCountOfAKnownLengthMatchesTheByteWiseCount) {
    const char alphabet[] = {' ',    ' ',    '\t',   '\n',   '\v',   '\f',   '\r',   'a',  '1',
                             '\x08', '\x0e', '\x1f', '\x20', '\xa0', '\x89', '\x8d', '\0', '!'};
    std::mt19937 random(5);
    // Lengths of 0 to 39 bytes cover every tail shorter than eight, and odd rounds keep their NUL
    // bytes, where the count given the full length must still stop at the first NUL, as the
    // C-string count does.
    for (int round = 0; round < 4000; ++round) {
        const std::size_t length = random() % 40;
        std::string text(length, 'x');
        for (char& c : text) {
            c = alphabet[random() % sizeof alphabet];
        }
        if (round % 2 == 0) {
            std::erase(text, '\0');
        }
        const int expected = fieldCountByteByByte(text.c_str());
        TokenCursor wordwise;
        EXPECT_EQ(wordwise.fieldCount(text.c_str(), text.size()), expected)
            << ::testing::PrintToString(text);
        EXPECT_EQ(wordwise.fields(), expected);
        // Counting must not move the cursor: both overloads leave position at the start of the
        // text.
        EXPECT_EQ(wordwise.position(), text.c_str());
        TokenCursor terminated;
        EXPECT_EQ(terminated.fieldCount(text.c_str()), expected) << ::testing::PrintToString(text);
        EXPECT_EQ(terminated.position(), text.c_str());
    }
}

// nextNumber reads short decimal numbers straight from the text; for every
// text it must give what leadingNumber gives for the next word, and leave
// the cursor where nextWordView leaves it.
TEST(TokenCursor, NextNumberIsLeadingNumberOfTheNextWord) {
    // The blank piece is listed twice, so blanks come up more often in the generated texts.
    const std::vector<std::string> pieces = {"1",   "0",   "42",    "3.25", ".5",
                                             "7.",  "-",   "+",     "e",    "E",
                                             "e-3", "E+2", "1e400", ".",    "x",
                                             "\"",  "(",   ")",     " ",    " ",
                                             "\t",  "\n",  "\r",    "\v",   "123456789012345678901",
                                             "\xa0"};
    plimbo::testing::compareCursorsOnRandomTexts(
        pieces, 17, 20000, 12, 6,
        [](TokenCursor& fast, TokenCursor& word, const std::string& context) {
            const double expected = leadingNumber(word.nextWordView());
            const double got = fast.nextNumber();
            // NaN never equals itself, so two NaNs count as a match.
            ASSERT_TRUE(got == expected || (std::isnan(got) && std::isnan(expected)))
                << context << ": " << got << " for " << expected;
        });
}

}  // namespace
}  // namespace plimbo
