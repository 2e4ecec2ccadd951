/*
 * Tests twoPassParse, which reads a buffer once and, when that reading is refused for a declared
 * encoding or an invalid byte, reads it again after conversion, reporting the outcome and the code
 * page it used. A recording handler turns each callback into a text event, so the whole call
 * sequence, including the RESTART between readings, is compared as one string along with the
 * diagnostics and the buffer left behind. Further cases cover mapping encoding names to code
 * pages, the depth, element, delivered-byte and document-size limits, and documents built to
 * expand enormously.
 */
#include "xml/TwoPassParse.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CapturedStream.h"
#include "xml/CodePageConversion.h"
#include "xml/XmlLookup.h"

namespace plimbo {
namespace {

using testing::HasSubstr;

// Writes every call as one event: "<name a=v>", "</name>", "'text'", "RESTART".
class RecordingHandler : public XmlHandler {
  public:
    // Attributes arrive as a null-terminated flat name/value array. Each value is looked up again
    // with findAttribute, so a repeated name would show the first value.
    void startElement(std::string_view name, const char* const* attributes) override {
        std::string event = "<" + std::string(name);
        for (const char* const* pair = attributes; *pair != nullptr; pair += 2) {
            event += " " + std::string(pair[0]) + "=" + findAttribute(attributes, pair[0]);
        }
        events.push_back(event + ">");
    }
    void endElement(std::string_view name) override {
        events.push_back("</" + std::string(name) + ">");
    }
    void characterData(std::string_view piece) override {
        events.push_back("'" + std::string(piece) + "'");
    }
    void restartDocument() override { events.push_back("RESTART"); }

    // Events are joined with single spaces, so a test compares a whole call sequence as one
    // string.
    std::string joined() const {
        std::string all;
        for (const auto& event : events) {
            all += (all.empty() ? "" : " ") + event;
        }
        return all;
    }
    std::vector<std::string> events;
};

struct Parsed {
    TwoPassResult result;
    std::string events;
    std::string diagnostics;
    std::string buffer;
};

// Takes the document by value because twoPassParse may replace it; the returned buffer shows what
// the parse left in it.
Parsed parse(std::string document, XmlLimits limits = {},
             ParseErrorFormats formats = kTreeErrorFormats) {
    CapturedStream diagnostics;
    RecordingHandler handler;
    TwoPassSettings settings;
    settings.formats = formats;
    settings.diagnostics = diagnostics.get();
    settings.limits = limits;
    Parsed parsed;
    parsed.result = twoPassParse(document, handler, settings);
    parsed.events = handler.joined();
    parsed.diagnostics = diagnostics.text();
    parsed.buffer = document;
    return parsed;
}

// The first reading's refusal of a declared encoding, in the indented tree format.
constexpr char kUnknownEncoding[] = "  *** Parse error at line 1:\n   (18)unknown encoding\n";
const std::string kHiragana = "\xE3\x81\x82";  // あ in UTF-8
const std::string kHyouUtf8 = "\xE8\xA1\xA8";  // 表 in UTF-8

TEST(XmlTwoPassParse, EncodingsDecideTheReadings) {
    struct Case {
        const char* label;
        std::string document;
        ParseOutcome outcome;
        int codePage;
        std::string events;
        std::string diagnostics;
    };
    // Declared Shift_JIS, EUC-JP or another converter name is refused first and converted in the
    // second reading, which delivers UTF-8. Invalid bytes under no declaration or a UTF-8
    // declaration cause a second reading as code page 932, after the first reading's events. Any
    // other syntax error keeps the first reading and its events.
    const Case cases[] = {
        {"utf-8 in one reading", "<a x=\"1\">" + kHiragana + "</a>", ParseOutcome::kFirstPass,
         kCodePageSystem, "<a x=1> '" + kHiragana + "' </a>", ""},
        {"shift-jis, mixed case",
         "<?xml version=\"1.0\" encoding=\"Shift-JIS\"?><a x=\"\x95\x5C\">\x82\xA0</a>",
         ParseOutcome::kSecondPass, kCodePageShiftJis,
         "RESTART <a x=" + kHyouUtf8 + "> '" + kHiragana + "' </a>", kUnknownEncoding},
        {"euc-jp, upper case",
         "<?xml version='1.0' encoding='EUC-JP'?><a x='\xC9\xBD'>\xA4\xA2</a>",
         ParseOutcome::kSecondPass, kCodePageEucJp,
         "RESTART <a x=" + kHyouUtf8 + "> '" + kHiragana + "' </a>", kUnknownEncoding},
        {"no declaration, not utf-8: read again as code page 932", "<a><b/>\x82\xA0</a>",
         ParseOutcome::kSecondPass, kCodePageSystem,
         "<a> <b> </b> RESTART <a> <b> </b> '" + kHiragana + "' </a>",
         "  *** Parse error at line 1:\n   (4)not well-formed (invalid token)\n"},
        {"utf-8 declared, shift_jis written",
         "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<a>\x82\xA0</a>", ParseOutcome::kSecondPass,
         kCodePageSystem, "<a> RESTART <a> '" + kHiragana + "' </a>",
         "  *** Parse error at line 2:\n   (4)not well-formed (invalid token)\n"},
        {"unknown encoding: the second reading sees no document",
         "<?xml version=\"1.0\" encoding=\"x-no-such-code\"?><a/>", ParseOutcome::kMalformed,
         kCodePageUnknown, "RESTART",
         std::string(kUnknownEncoding) + "Parse error at line 1:\n(3)no element found\n"},
        {"an encoding iconv knows is converted by name",
         "<?xml version=\"1.0\" encoding=\"KOI8-R\"?><a x=\"\xF0\">\xD0\xD2</a>",
         ParseOutcome::kSecondPass, kCodePageUnknown,
         "RESTART <a x=\xD0\x9F> '\xD0\xBF\xD1\x80' </a>", kUnknownEncoding},
        {"latin-1 with a syntax error keeps its first reading",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>caf\xE9</b>", ParseOutcome::kMalformed,
         kCodePageSystem, "<a> 'caf\xC3\xA9'",
         "  *** Parse error at line 1:\n   (7)mismatched tag\n"},
        {"us-ascii declared, a stray byte: not read as code page 932",
         "<?xml version=\"1.0\" encoding=\"US-ASCII\"?><a><b/>\x82\xA0</a>",
         ParseOutcome::kMalformed, kCodePageSystem, "<a> <b> </b>",
         "  *** Parse error at line 1:\n   (4)not well-formed (invalid token)\n"},
        {"utf-16 with a syntax error keeps its first reading",
         std::string("\xFF\xFE<\0a\0>\0x\0<\0/\0b\0>\0", 18), ParseOutcome::kMalformed,
         kCodePageSystem, "<a> 'x'", "  *** Parse error at line 1:\n   (7)mismatched tag\n"},
        {"well-formed utf-8 with a syntax error is not read again", "<a>\n<b>x\n</a>",
         ParseOutcome::kMalformed, kCodePageSystem, "<a> '\n' <b> 'x' '\n'",
         "  *** Parse error at line 3:\n   (7)mismatched tag\n"},
        {"shift-jis with a syntax error prints both lines",
         "<?xml version=\"1.0\" encoding=\"shift-jis\"?>\n<a><b>\x82\xA0</b>\n<c></a>",
         ParseOutcome::kMalformed, kCodePageShiftJis,
         "RESTART <a> <b> '" + kHiragana + "' </b> '\n' <c>",
         std::string(kUnknownEncoding) + "Parse error at line 3:\n(7)mismatched tag\n"},
    };
    // Outcome, code page, events and diagnostics are all checked, so a case passes only if the
    // readings happened in the expected order.
    for (const auto& c : cases) {
        const Parsed parsed = parse(c.document);
        EXPECT_EQ(parsed.result.outcome, c.outcome) << c.label;
        EXPECT_EQ(parsed.result.codePage, c.codePage) << c.label;
        EXPECT_EQ(parsed.events, c.events) << c.label;
        EXPECT_EQ(parsed.diagnostics, c.diagnostics) << c.label;
    }
}

// A second reading leaves the converted UTF-8 in the buffer, an unknown encoding leaves the buffer
// empty, and a syntax error in the first reading leaves it untouched.
TEST(XmlTwoPassParse, TheSecondReadingReplacesTheBufferWithItsUtf8) {
    const Parsed parsed = parse("<?xml version=\"1.0\" encoding=\"shift-jis\"?><a>\x82\xA0</a>");
    EXPECT_EQ(parsed.buffer,
              "<?xml version=\"1.0\" encoding=\"shift-jis\"?><a>" + kHiragana + "</a>");
    EXPECT_EQ(parse("<?xml version=\"1.0\" encoding=\"x-unknown\"?><a/>").buffer, "");
    EXPECT_EQ(parse("<a>x</b>").buffer, "<a>x</b>");
}

// kFeedErrorFormats prints even the first reading's error in the plain form.
TEST(XmlTwoPassParse, FeedFormatsArePlainInBothReadings) {
    const Parsed parsed =
        parse("<?xml version=\"1.0\" encoding=\"x-no-such-code\"?><a/>", {}, kFeedErrorFormats);
    EXPECT_EQ(parsed.diagnostics,
              "Parse error at line 1:\n(18)unknown encoding\n"
              "Parse error at line 1:\n(3)no element found\n");
}

TEST(XmlTwoPassParse, DeclaredEncodingNamesMapToCodePages) {
    struct Case {
        const char* name;
        int codePage;
    };
    // Names match regardless of case but otherwise exactly, so a trailing space or an extra letter
    // gives -1, as does any unlisted encoding.
    const Case cases[] = {
        {"shift-jis", 932},   {"SHIFT-JIS", 932}, {"sHiFt-JiS", 932}, {"Shift_JIS", 932},
        {"Windows-31J", 932}, {"x-sjis", 932},    {"euc-jp", 51932},  {"EUC-JP", 51932},
        {"x-euc-jp", 51932},  {"koi8-r", -1},     {"", -1},           {"shift-jis ", -1},
        {"shift-jisx", -1},   {"euc-kr", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(codePageOfEncoding(c.name), c.codePage) << c.name;
        // The slot starts at a value no case expects, so a call that stored nothing would fail the
        // check.
        int slot = 12345;
        EXPECT_EQ(recordCodePage(&slot, c.name, nullptr), 1);
        EXPECT_EQ(slot, c.codePage) << c.name;
    }
}

TEST(XmlTwoPassParse, LimitsStopTheReadingAndKeepWhatCameBefore) {
    struct Case {
        const char* label;
        XmlLimits limits;
        std::string document;
        ParseOutcome outcome;
        std::string events;
        std::string diagnostics;
    };
    // Each limits struct lowers one field and leaves the rest at their defaults.
    XmlLimits shallow;
    shallow.maxDepth = 2;
    XmlLimits few;
    few.maxElements = 2;
    XmlLimits terse;
    terse.maxDeliveredBytes = 10;
    XmlLimits tiny;
    tiny.maxDocumentBytes = 4;
    // A reading stopped by a limit keeps the events that came before the stop and reports the
    // line. A document over the size limit, 5 bytes against 4, is rejected before any event. A
    // limit reached in the second reading is reported after the first reading's refusal.
    const Case cases[] = {
        {"nesting", shallow, "<a><b><c>x</c></b></a>", ParseOutcome::kStopped, "<a> <b>",
         "XML reading stopped at line 1: elements nested too deep\n"},
        {"nesting within the limit", shallow, "<a><b/><b/></a>", ParseOutcome::kFirstPass,
         "<a> <b> </b> <b> </b> </a>", ""},
        {"element count", few, "<a><b/>\n<c/></a>", ParseOutcome::kStopped, "<a> <b> </b> '\n'",
         "XML reading stopped at line 2: too many elements\n"},
        {"delivered bytes", terse, "<a b=\"c\">0123456789</a>", ParseOutcome::kStopped, "<a b=c>",
         "XML reading stopped at line 1: too much character and attribute data\n"},
        {"document size", tiny, "<ab/>", ParseOutcome::kRejected, "",
         "XML document of 5 bytes exceeds the limit of 4 bytes; not read\n"},
        {"document size within the limit", tiny, "<a/>", ParseOutcome::kFirstPass, "<a> </a>", ""},
        {"limit in the second reading", shallow,
         "<?xml version=\"1.0\" encoding=\"shift-jis\"?><a><b><c/></b></a>", ParseOutcome::kStopped,
         "RESTART <a> <b>",
         std::string(kUnknownEncoding) +
             "XML reading stopped at line 1: elements nested too deep\n"},
    };
    for (const auto& c : cases) {
        const Parsed parsed = parse(c.document, c.limits);
        EXPECT_EQ(parsed.result.outcome, c.outcome) << c.label;
        EXPECT_EQ(parsed.events, c.events) << c.label;
        EXPECT_EQ(parsed.diagnostics, c.diagnostics) << c.label;
    }
}

// Counts what arrives instead of keeping it.
class CountingHandler : public XmlHandler {
  public:
    // Adds the length of every attribute name and value, walking the flat array one item at a
    // time.
    void startElement(std::string_view, const char* const* attributes) override {
        ++elements;
        for (const char* const* item = attributes; *item != nullptr; ++item) {
            bytes += std::char_traits<char>::length(*item);
        }
    }
    void endElement(std::string_view) override {}
    void characterData(std::string_view piece) override { bytes += piece.size(); }
    void restartDocument() override {}
    std::size_t elements = 0;
    std::size_t bytes = 0;
};

TEST(XmlTwoPassParse, ExpansionAttacksEndTheReadingEarly) {
    // Ten levels of entities, each level expanding to ten of the level below, so &lol9; would
    // expand to 10^9 copies of "lol". The reading must end with an error after the first element
    // has been delivered.
    std::string laughs =
        "<!DOCTYPE lolz [<!ENTITY lol \"lol\">"
        "<!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">";
    for (int level = 2; level <= 9; ++level) {
        laughs += "<!ENTITY lol" + std::to_string(level) + " \"";
        for (int i = 0; i < 10; ++i) {
            laughs += "&lol" + std::to_string(level - 1) + ";";
        }
        laughs += "\">";
    }
    laughs += "]><lolz><first/>&lol9;</lolz>";

    // A 1000-byte default attribute applied to each of 100000 empty elements would deliver about
    // 100 MB of attribute data from a document of roughly 400 KB.
    std::string defaults =
        "<!DOCTYPE r [<!ATTLIST e x CDATA \"" + std::string(1000, 'A') + "\">]><r>";
    for (int i = 0; i < 100000; ++i) {
        defaults += "<e/>";
    }
    defaults += "</r>";

    struct Case {
        const char* label;
        std::string document;
        ParseOutcome outcome;
        const char* diagnostic;
    };
    const Case cases[] = {
        {"nested entities", laughs, ParseOutcome::kMalformed, "(43)"},
        {"default attribute values", defaults, ParseOutcome::kStopped,
         "too much character and attribute data"},
    };
    for (const auto& c : cases) {
        CapturedStream diagnostics;
        CountingHandler handler;
        TwoPassSettings settings;
        settings.diagnostics = diagnostics.get();
        std::string buffer = c.document;
        EXPECT_EQ(twoPassParse(buffer, handler, settings).outcome, c.outcome) << c.label;
        EXPECT_THAT(diagnostics.text(), HasSubstr(c.diagnostic)) << c.label;
        EXPECT_GE(handler.elements, 2u) << c.label;  // what came before the attack stays
        // However the reading ended, the handler received no more than the delivered-bytes limit.
        EXPECT_LE(handler.bytes, settings.limits.maxDeliveredBytes) << c.label;
    }
}

}  // namespace
}  // namespace plimbo
