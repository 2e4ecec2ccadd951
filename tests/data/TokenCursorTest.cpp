#include "data/TokenCursor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace plimbo {
namespace {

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
        cursor.fieldCount(c.text);
        EXPECT_EQ(cursor.nextInt(), c.integer) << c.text;
    }
}

TEST(TokenCursor, OutOfRangeNumbersSaturateInsteadOfBeingUndefined) {
    TokenCursor cursor;
    cursor.fieldCount("1e999 1e-999 nan");
    EXPECT_TRUE(std::isinf(cursor.nextNumber()));
    EXPECT_EQ(cursor.nextNumber(), 0.0);
    EXPECT_EQ(truncateToInt32(std::nan("")), 0);
    EXPECT_EQ(truncateToInt32(1e30), -1);  // INT64_MAX keeps all low bits set
    EXPECT_EQ(truncateToInt32(-1e30), 0);  // INT64_MIN has no low bits set
}

TEST(TokenCursor, SaturatedIntegersStopAtTheEndsOfTheRange) {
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
