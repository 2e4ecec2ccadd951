/*
 * Checks the text conversions around XML loading: UTF-8 to code page 932 with '?' or a visible
 * mark for what it cannot hold, legacy code pages and iconv-named encodings to UTF-8 with U+FFFD
 * for broken bytes, UTF-16 detection, UTF-8 validity, and the character-data helpers. Table-driven
 * tests label each case so a failure names it, and the round-trip test walks every code page 932
 * code.
 */
#include "xml/CodePageConversion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xml/CharacterData.h"

namespace plimbo {
namespace {

// "あいう表示〜①" in each encoding.
constexpr char kUtf8Text[] =
    "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE8\xA1\xA8\xE7\xA4\xBA\xE3\x80\x9C\xE2\x91\xA0";
// The same as code page 932 reads back: the wave dash is U+FF5E there.
constexpr char kUtf8FromCp932[] =
    "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE8\xA1\xA8\xE7\xA4\xBA\xEF\xBD\x9E\xE2\x91\xA0";
constexpr char kCp932Text[] = "\x82\xA0\x82\xA2\x82\xA4\x95\x5C\x8E\xA6\x81\x60\x87\x40";
constexpr char kEucJpText[] = "\xA4\xA2\xA4\xA4\xA4\xA6\xC9\xBD\xBC\xA8\xA1\xC1\xAD\xA1";

TEST(XmlCodePage, Utf8ToCp932ConvertsAndSubstitutesQuestionMarks) {
    struct Case {
        const char* label;
        std::string utf8;
        std::string cp932;
    };
    // Backslash and tilde pass through unchanged; a valid character with no counterpart costs one
    // '?', while broken input costs one per byte, so the cut-short pair and the overlong pair each
    // give two.
    const Case cases[] = {
        {"ascii and backslash", "a\\n~", "a\\n~"},
        {"japanese, wave dash, circled one", kUtf8Text, kCp932Text},
        {"fullwidth tilde is the same wave dash", "\xEF\xBD\x9E", "\x81\x60"},
        {"half-width katakana", "\xEF\xBD\xB1", "\xB1"},
        {"no counterpart: one ? per character",
         "a\xF0\x9F\x98\x80"
         "b",
         "a?b"},
        {"stray continuation byte",
         "a\x80"
         "b",
         "a?b"},
        {"cut-short sequence at the end: one ? per byte", "a\xE3\x81", "a??"},
        {"overlong form", "\xC0\xAF", "??"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8ToCp932(c.utf8), c.cp932) << c.label;
    }
}

TEST(XmlCodePage, XmlTextStandsInAVisibleMarkForCharactersCp932Lacks) {
    // Unlike utf8ToCp932, a valid character missing from code page 932, U+FFFD included, becomes
    // one visible mark; only broken UTF-8 still turns into '?'.
    const std::pair<std::string, std::string> cases[] = {
        {"caf\xC3\xA9", "caf\x81\xAC"},  // é
        {"\xD0\x9C", "\x84\x4D"},        // Cyrillic is in code page 932
        {"a\xF0\x9F\x98\x80"
         "b",
         "a\x81\xAC"
         "b"},                         // one mark per character
        {"\xEF\xBF\xBD", "\x81\xAC"},  // U+FFFD from a broken source byte
        {"a\x80"
         "b",
         "a?b"},  // broken UTF-8 is still '?'
        {kUtf8Text, kCp932Text},
    };
    for (const auto& [utf8, cp932] : cases) {
        EXPECT_EQ(xmlTextToCp932(utf8), cp932) << utf8;
    }
}

TEST(XmlCodePage, Utf16DocumentsAreToldByMarkOrDeclaration) {
    using namespace std::string_literals;
    // A byte-order mark in either order, or "<?x" in either byte order, marks UTF-16; '<' before a
    // letter is not enough, and one byte or none is too short.
    EXPECT_TRUE(looksLikeUtf16Document("\xFF\xFE<\0"s));
    EXPECT_TRUE(looksLikeUtf16Document("\xFE\xFF\0<"s));
    EXPECT_TRUE(looksLikeUtf16Document("<\0?\0x\0"s));
    EXPECT_TRUE(looksLikeUtf16Document("\0<\0?\0x"s));
    EXPECT_FALSE(looksLikeUtf16Document("<?xml"));
    EXPECT_FALSE(looksLikeUtf16Document("<\0a\0"s));  // no mark, no declaration
    EXPECT_FALSE(looksLikeUtf16Document("\xFF"));
    EXPECT_FALSE(looksLikeUtf16Document(""));
}

TEST(XmlCodePage, EncodingsIconvKnowsConvertByName) {
    EXPECT_EQ(encodingToUtf8("KOI8-R", "\xED\xC9\xD2"), "\xD0\x9C\xD0\xB8\xD1\x80");
    EXPECT_EQ(encodingToUtf8("windows-1252", "\x80"), "\xE2\x82\xAC");
    // 0x81 is no character of windows-1252 in iconv: replaced, the rest kept.
    EXPECT_EQ(encodingToUtf8("windows-1252", "a\x81<"), "a\xEF\xBF\xBD<");
    // An unknown or empty encoding name gives an empty string rather than the input.
    EXPECT_EQ(encodingToUtf8("x-no-such-code", "abc"), "");
    EXPECT_EQ(encodingToUtf8("", "abc"), "");
}

TEST(XmlCodePage, CodePageToUtf8ConvertsAndSubstitutesReplacementCharacters) {
    const std::string kReplacement = "\xEF\xBF\xBD";
    struct Case {
        const char* label;
        int codePage;
        std::string bytes;
        std::string utf8;
    };
    // The system code page decodes as shift_jis, and EUC-JP gives the same UTF-8 as code page 932;
    // a broken byte becomes one U+FFFD without swallowing the '<' after it, and unknown or
    // unsupported code pages give an empty string.
    const Case cases[] = {
        {"shift_jis", kCodePageShiftJis, kCp932Text, kUtf8FromCp932},
        {"system code page reads as shift_jis", kCodePageSystem, kCp932Text, kUtf8FromCp932},
        {"euc-jp, NEC special characters included", kCodePageEucJp, kEucJpText, kUtf8FromCp932},
        {"euc-jp half-width katakana", kCodePageEucJp, "\x8E\xB1", "\xEF\xBD\xB1"},
        {"shift_jis half-width katakana", kCodePageShiftJis, "\xB1", "\xEF\xBD\xB1"},
        {"broken lead byte keeps the markup after it", kCodePageShiftJis, "\x81<a>",
         kReplacement + "<a>"},
        {"cut-short at the end", kCodePageShiftJis, "a\x82", "a" + kReplacement},
        {"broken euc-jp byte", kCodePageEucJp, "\xA4<", kReplacement + "<"},
        {"unknown code page", kCodePageUnknown, "abc", ""},
        {"unsupported code page", 1252, "abc", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(codePageToUtf8(c.codePage, c.bytes), c.utf8) << c.label;
    }
}

TEST(XmlCodePage, ShiftJisSurvivesTheRoundTripThroughUtf8) {
    const std::string kReplacement = "\xEF\xBF\xBD";
    std::vector<std::string> codes;
    // Single bytes 0x01 to 0x7F and 0xA1 to 0xDF; 0x80 to 0xA0 are skipped.
    for (int byte = 0x01; byte <= 0xDF; ++byte) {
        if (byte < 0x80 || byte >= 0xA1) {
            codes.emplace_back(1, static_cast<char>(byte));
        }
    }
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        // The lead-byte check sits in the loop condition, so leads it rejects add no codes at all.
        for (int trail = 0x40; isCp932LeadByte(static_cast<unsigned char>(lead)) && trail <= 0xFC;
             ++trail) {
            codes.push_back({static_cast<char>(lead), static_cast<char>(trail)});
        }
    }
    int assigned = 0;
    for (const std::string& code : codes) {
        const std::string utf8 = codePageToUtf8(kCodePageShiftJis, code);
        // Even unassigned codes must decode to valid UTF-8, with U+FFFD marking them.
        ASSERT_TRUE(isValidUtf8(utf8));
        if (utf8.find(kReplacement) != std::string::npos) {
            continue;  // unassigned
        }
        ++assigned;
        const auto lead = static_cast<unsigned char>(code[0]);
        // Duplicated characters (NEC row 13, the NEC-selected and the IBM
        // extensions) come back as one of their codes; all else unchanged.
        const bool duplicated = lead == 0x87 || lead == 0xED || lead == 0xEE || lead >= 0xFA;
        if (!duplicated) {
            EXPECT_EQ(utf8ToCp932(utf8), code) << testing::PrintToString(code);
        }
    }
    // A lower bound, so a decoder that replaced almost everything could not pass the loop above by
    // skipping.
    EXPECT_GT(assigned, 7000);
}

TEST(XmlCodePage, Utf8ValidityFollowsTheStandard) {
    struct Case {
        std::string bytes;
        bool valid;
    };
    // U+10FFFF is the last valid code point; one above it is not.
    const Case cases[] = {
        {"", true},
        {kUtf8Text, true},
        {"\xF4\x8F\xBF\xBF", true},
        {"\xF4\x90\x80\x80", false},  // above U+10FFFF
        {"\xED\xA0\x80", false},      // surrogate
        {"\xE0\x80\xAF", false},      // overlong
        {"\xC2", false},              // cut short
        {"\x82\xA0", false},          // shift_jis
        {"\xFF", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << testing::PrintToString(c.bytes);
    }
}

TEST(XmlCharacterData, BackslashNBecomesSpaceAndLineFeedButNotInsideACharacter) {
    struct Case {
        const char* label;
        std::string text;
        std::string expected;
    };
    // A backslash is an escape only where a character starts: a 0x5C trail byte goes with its
    // lead, and in a double backslash the first stays and the second with n makes the space and
    // line feed; half-width katakana is one byte, so the escape after it is seen.
    const Case cases[] = {
        {"between letters", "a\\nb", "a \nb"},
        {"at both ends", "\\nx\\n", " \nx \n"},
        {"lone backslash at the end", "x\\", "x\\"},
        {"double backslash", "\\\\n", "\\ \n"},
        {"backslash and other letter", "\\t\\0", "\\t\\0"},
        // 表 is 0x95 0x5C: its second byte is not a backslash.
        {"trail byte 0x5C before n", "\x95\x5Cn", "\x95\x5Cn"},
        {"after a double-byte character", "\x82\xA0\\n", "\x82\xA0 \n"},
        {"after half-width katakana", "\xB1\\n", "\xB1 \n"},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        replaceBackslashN(text);
        EXPECT_EQ(text, c.expected) << c.label;
    }
}

TEST(XmlCharacterData, ElementNamesAreLowerCasedAndCut) {
    EXPECT_EQ(lowerCaseElementName("SeQuence"), "sequence");
    EXPECT_EQ(lowerCaseElementName("\xC3\x84Name-1"), "\xC3\x84name-1");
    // Only ASCII letters are lowered, other bytes pass unchanged, and names are cut to 255 bytes.
    EXPECT_EQ(lowerCaseElementName(std::string(300, 'A')), std::string(255, 'a'));
    // Only a piece of exactly one space or one line feed is dropped; two spaces, a tab, a letter
    // or nothing are kept.
    EXPECT_TRUE(isDroppedPiece("\n"));
    EXPECT_TRUE(isDroppedPiece(" "));
    EXPECT_FALSE(isDroppedPiece("  "));
    EXPECT_FALSE(isDroppedPiece("\t"));
    EXPECT_FALSE(isDroppedPiece("a"));
    EXPECT_FALSE(isDroppedPiece(""));
}

}  // namespace
}  // namespace plimbo
