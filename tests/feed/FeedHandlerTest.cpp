/*
 * Drives FeedHandler directly through twoPassParse and checks how elements and text become
 * FeedDocument content: channel and item records in the FeedList, joints with key lists, actions,
 * scene frames and random-timing parameters. The FeedVocabulary fixture keeps one document and one
 * handler across parses. It clears the document and brackets each parse with beginDocument and
 * endDocument, so tests can show which handler state carries into the next document. Key limits,
 * storage as code page 932, re-reading of Shift_JIS and EUC-JP, malformed and cut-off input, and
 * teardown of very long lists are covered too.
 */
#include "feed/FeedHandler.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "FeedTestSupport.h"
#include "xml/CodePageConversion.h"
#include "xml/TwoPassParse.h"

namespace plimbo {
namespace {

using testing::CapturedStream;

// Parses documents into one FeedDocument with one handler, as a reader does
// download after download.
class FeedVocabulary : public ::testing::Test {
  protected:
    // Clears the feed, joints and actions before beginDocument, as a reader does between
    // downloads. Handler state such as valueType is not cleared here.
    ParseOutcome parse(std::string xml) {
        document.feed.reset();
        document.joints.clear();
        document.actions.clear();
        handler.beginDocument();
        TwoPassSettings settings;
        settings.diagnostics = diagnostics.file();
        const TwoPassResult result = twoPassParse(xml, handler, settings);
        handler.endDocument();
        return result.outcome;
    }

    std::string field(std::size_t record, std::size_t index) const {
        const std::string* text = document.feed.field(record, index);
        return text != nullptr ? *text : "<none>";
    }

    const JointNode& joint(std::size_t index) const { return *document.joints.at(index); }

    CapturedStream diagnostics;
    FeedDocument document;
    // Declared after the document and the stream so both exist when the handler is built around
    // them.
    FeedHandler handler{document, FeedLimits{}, diagnostics.file()};
};

// record 0 is the channel and items start at 1; index 1 is title, 2 description, 3 link, 4 pubDate
// and 5 animationset, as the cases below show.
struct FieldCase {
    const char* what;
    const char* xml;
    std::size_t record;
    std::size_t index;
    std::string expected;
};

TEST_F(FeedVocabulary, CharacterDataGoesToTheFieldOfTheElementStartedLast) {
    // In "a\n \n  b" the line breaks split the text into "a", " " and "  b"; the lone space is
    // dropped and the two-space piece kept, giving "a  b". The source "a\\nb" holds a backslash
    // and an n, which is stored as a space and a line break: "a \nb".
    const std::vector<FieldCase> cases = {
        {"upper-case start tag", "<rss><channel><TITLE>Hello</TITLE></channel></rss>", 0, 1,
         "Hello"},
        {"an image title accumulates on the channel title",
         "<channel><title>News</title><image><title>Logo</title></image></channel>", 0, 1,
         "NewsLogo"},
        {"text after an end tag belongs to the element started last",
         "<channel><title>T</title>  <link>L</link></channel>", 0, 1, "T  "},
        {"the next start tag switches the field",
         "<channel><title>T</title>  <link>L</link></channel>", 0, 3, "L"},
        {"an unknown element stops the field until the next known one",
         "<channel><title>A<b>B</b>C</title></channel>", 0, 1, "A"},
        {"line breaks of the document disappear", "<channel><title>a\nb</title></channel>", 0, 1,
         "ab"},
        {"one space is dropped, two are kept", "<channel><title>a\n \n  b</title></channel>", 0, 1,
         "a  b"},
        {"backslash-n is a stored line break", "<channel><title>a\\nb</title></channel>", 0, 1,
         "a \nb"},
        {"references join the text", "<channel><title>a&amp;b&#x41;</title></channel>", 0, 1,
         "a&bA"},
        {"items append records", "<channel><item><title>I1</title></item></channel>", 1, 1, "I1"},
        {"description", "<c><item><description>D</description></item></c>", 1, 2, "D"},
        {"link", "<c><item><link>http://x/</link></item></c>", 1, 3, "http://x/"},
        {"pubdate in any case", "<c><item><pubDate>Mon</pubDate></item></c>", 1, 4, "Mon"},
        {"animationset text", "<c><item><animationset>wave</animationset></item></c>", 1, 5,
         "wave"},
        {"UTF-8 text is stored as code page 932", "<c><title>日本</title></c>", 0, 1,
         utf8ToCp932("日本")},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.what);
        // kFirstPass: plain UTF-8 needs no second reading.
        EXPECT_EQ(parse(c.xml), ParseOutcome::kFirstPass);
        EXPECT_EQ(field(c.record, c.index), c.expected);
    }
}

TEST_F(FeedVocabulary, ItemsFormAListAfterTheChannel) {
    parse(
        "<rss><channel><title>C</title>\n<item><title>I1</title></item>\n"
        "<item><title>I2</title><description>D2</description></item>\n</channel></rss>");
    EXPECT_EQ(document.feed.recordCount(), 3u);
    EXPECT_EQ(field(0, 1), "C");
    EXPECT_EQ(field(1, 1), "I1");
    EXPECT_EQ(field(2, 1), "I2");
    EXPECT_EQ(field(2, 2), "D2");
    EXPECT_EQ(field(3, 1), "<none>");
    EXPECT_EQ(field(0, 7), "<none>");
}

// Each piece is read as num time/value pairs. translatey has num 3 but only four tokens, so its
// third pair is 0, 0; rotatez with num 1 reads the single pair 5, 0.5.
TEST_F(FeedVocabulary, KeyListsReadNumPairsPerPieceWithMissingTokensAsZero) {
    parse(
        "<a><joint name=\"hip\" parent=\"root\">"
        "<translatex num=\"2\">0 1.5 10 3</translatex>"
        "<translatey num=\"3\">0 1.5 10 3</translatey>"
        "<rotatez num=\"1\">5 0.5</rotatez>"
        "</joint></a>");
    ASSERT_EQ(document.joints.size(), 1u);
    const JointNode& hip = joint(0);
    EXPECT_EQ(hip.name_, "hip");
    EXPECT_EQ(hip.parent_, "root");
    EXPECT_EQ(hip.Translate[0].times, (std::vector<float>{0, 10}));
    EXPECT_EQ(hip.Translate[0].values, (std::vector<float>{1.5f, 3}));
    EXPECT_EQ(hip.Translate[1].times, (std::vector<float>{0, 10, 0}));
    EXPECT_EQ(hip.Translate[1].values, (std::vector<float>{1.5f, 3, 0}));
    EXPECT_EQ(hip.Rotate[2].times, (std::vector<float>{5}));
    EXPECT_EQ(hip.Rotate[2].values, (std::vector<float>{0.5f}));
    EXPECT_TRUE(hip.Translate[2].times.empty());
}

TEST_F(FeedVocabulary, EveryPieceInsideAJointIsReadWithTheLastValueTypeAndNum) {
    // The two lines of the list are two pieces; the two-space indentation
    // after the element is a third, read as num pairs of zeros.
    parse("<a><joint name=\"j\"><translatez num=\"2\">0 1\n2 3</translatez>  </joint></a>");
    ASSERT_EQ(document.joints.size(), 1u);
    // "0 1" with num 2 gives (0,1),(0,0); "2 3" gives (2,3),(0,0); the indentation gives
    // (0,0),(0,0). That is six times and six values.
    EXPECT_EQ(joint(0).Translate[2].times, (std::vector<float>{0, 0, 2, 0, 0, 0}));
    EXPECT_EQ(joint(0).Translate[2].values, (std::vector<float>{1, 0, 3, 0, 0, 0}));
    EXPECT_EQ(handler.valueType(), FeedHandler::kTranslateZ);
}

// "1 2" has only two fields, so the first joint's translation stays all zero; w is never set by
// the three-field form.
TEST_F(FeedVocabulary, TranslationAndOrientationNeedThreeFields) {
    parse(
        "<a><joint name=\"two\"><translation>1 2</translation></joint>"
        "<joint name=\"three\"><translation>1 2 3</translation>"
        "<jointorientation>4 5 6</jointorientation></joint></a>");
    ASSERT_EQ(document.joints.size(), 2u);
    EXPECT_EQ(joint(0).trans_.x, 0.0);
    EXPECT_EQ(joint(0).trans_.y, 0.0);
    EXPECT_EQ(joint(1).trans_.x, 1.0);
    EXPECT_EQ(joint(1).trans_.z, 3.0);
    EXPECT_EQ(joint(1).trans_.w, 0.0);
    EXPECT_EQ(joint(1).jori_.x, 4.0);
    EXPECT_EQ(joint(1).jori_.z, 6.0);
}

// Scale keys are parsed but not kept, so every translate and rotate list stays empty.
TEST_F(FeedVocabulary, ScaleKeysAreReadAndDropped) {
    parse("<a><joint name=\"j\"><scalex num=\"2\">0 1 10 2</scalex></joint></a>");
    ASSERT_EQ(document.joints.size(), 1u);
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_TRUE(joint(0).Translate[axis].times.empty());
        EXPECT_TRUE(joint(0).Rotate[axis].times.empty());
    }
}

TEST_F(FeedVocabulary, JointsAreHandedOverOnlyByAnEndTagWrittenJoint) {
    parse(
        "<a><JOINT name=\"upper\"></JOINT><Joint name=\"mixed\"></Joint>"
        "<joint><joint name=\"inner\"></joint></joint></a>");
    // "upper" and "mixed" stay open until replaced; the unnamed one is
    // replaced by "inner".
    ASSERT_EQ(document.joints.size(), 1u);
    EXPECT_EQ(joint(0).name_, "inner");
    // A joint with no name or parent attributes gets "no-name" and "no-parent".
    parse("<a><joint><translatex num=\"1\">1 2</translatex></joint></a>");
    ASSERT_EQ(document.joints.size(), 1u);
    EXPECT_EQ(joint(0).name_, "no-name");
    EXPECT_EQ(joint(0).parent_, "no-parent");
    // A joint left open at the end is dropped, not carried into the next
    // document.
    parse("<a><JOINT name=\"open\"></JOINT></a>");
    EXPECT_TRUE(document.joints.empty());
    EXPECT_EQ(handler.currentJoint(), nullptr);
}

TEST_F(FeedVocabulary, TextInsideAJointNeverReachesTheFeed) {
    parse("<c><title>T<joint name=\"j\">1 2</joint>after</title></c>");
    EXPECT_EQ(field(0, 1), "T");
}

// The valueType set by <translation> in the first document is still active, so bare text in the
// second joint is read as a translation.
TEST_F(FeedVocabulary, ValueTypeIsNeverResetNotEvenBetweenDocuments) {
    parse("<a><joint name=\"first\"><translation>1 2 3</translation></joint></a>");
    parse("<a><joint name=\"second\">4 5 6</joint></a>");
    ASSERT_EQ(document.joints.size(), 1u);
    EXPECT_EQ(joint(0).trans_.x, 4.0);
    EXPECT_EQ(joint(0).trans_.z, 6.0);
}

// <x/> is the most recent start tag and has no num, so keyCount is 0 and the text yields no keys.
TEST_F(FeedVocabulary, NumComesFromTheMostRecentStartTag) {
    parse("<a><joint name=\"j\"><translatex num=\"2\"><x/>1 2 3 4</translatex></joint></a>");
    ASSERT_EQ(document.joints.size(), 1u);
    EXPECT_TRUE(joint(0).Translate[0].times.empty());
    EXPECT_EQ(handler.keyCount(), 0);
}

TEST_F(FeedVocabulary, AttributesOfFramesActionsAndTiming) {
    parse(
        "<a><animation-data start=\"12.7\" end=\"-3.9\"/>"
        "<animation-set randomMax=\"3\" randomTime=\"20.5\"/>"
        "<anim key=\"5\" name=\"wave\" start=\"10\" end=\"40\"/>"
        "<anim key=\"-1\" start=\"1\" end=\"2\"/></a>");
    // Frame attributes are truncated toward zero: 12.7 gives 12 and -3.9 gives -3; randomTime 20.5
    // gives 20.
    EXPECT_EQ(document.sceneStart, 12);
    EXPECT_EQ(document.sceneEnd, -3);
    EXPECT_EQ(handler.randomParams(), (RandomParams{3, 20, 0}));
    ASSERT_EQ(document.actions.size(), 2u);
    EXPECT_EQ(document.actions[0].key, 5);
    EXPECT_EQ(document.actions[0].name, "wave");
    EXPECT_EQ(document.actions[0].startFrame, 10);
    EXPECT_EQ(document.actions[0].endFrame, 40);
    // A negative key is kept, and a missing name gives an empty string.
    EXPECT_EQ(document.actions[1].key, -1);
    EXPECT_EQ(document.actions[1].name, "");
    // Attribute names count case; numbers beyond 32 bits saturate.
    parse(
        "<a><animation-set randommax=\"3\"/><animation-data start=\"1e300\" end=\"-1e300\"/></a>");
    // Unlike valueType, the random parameters return to zero for a new document.
    EXPECT_EQ(handler.randomParams(), (RandomParams{0, 0, 0}));
    EXPECT_EQ(document.sceneStart, INT_MAX);
    EXPECT_EQ(document.sceneEnd, INT_MIN);
}

TEST_F(FeedVocabulary, AHugeNumIsCappedPerList) {
    parse("<a><joint name=\"j\"><translatex num=\"2000000000\">1 2</translatex></joint></a>");
    ASSERT_EQ(document.joints.size(), 1u);
    const auto& keys = joint(0).Translate[0];
    // A num of two billion is cut to the per-list limit; after the one real pair (1, 2) the list
    // is filled with zero pairs.
    ASSERT_EQ(keys.times.size(), static_cast<std::size_t>(FeedLimits{}.maxKeysPerList));
    EXPECT_EQ(keys.times[0], 1.0f);
    EXPECT_EQ(keys.values[0], 2.0f);
    EXPECT_EQ(keys.times[1], 0.0f);
}

TEST(FeedLimitsTest, KeysPerDocumentAreCappedWithOneWarning) {
    CapturedStream diagnostics;
    FeedDocument document;
    document.feed.reset();
    FeedLimits limits;
    limits.maxKeysPerList = 10;
    limits.maxKeysPerDocument = 25;
    FeedHandler handler(document, limits, diagnostics.file());
    // Every line is a piece of its own, each reading 10 keys.
    std::string xml = "<a><joint name=\"j\"><translatex num=\"1000\">";
    for (int i = 0; i < 100; ++i) {
        xml += "1 2\n";
    }
    xml += "</translatex></joint></a>";
    handler.beginDocument();
    twoPassParse(xml, handler);
    handler.endDocument();
    ASSERT_EQ(document.joints.size(), 1u);
    EXPECT_EQ(document.joints[0]->Translate[0].times.size(), 25u);
    // Only one warning, although 97 more lines overflow.
    EXPECT_EQ(diagnostics.text(),
              "Feed document holds more than 25 joint keys; the rest are dropped\n");
}

TEST_F(FeedVocabulary, DeclaredShiftJisAndEucJpParseOnTheSecondReading) {
    const std::string body =
        "<rss><channel><title>日記</title><item><title>一つ目</title></item>"
        "<anim key=\"1\" name=\"a\"/><joint name=\"j\"></joint></channel></rss>";
    for (const char* encoding : {"Shift_JIS", "shift-jis", "EUC-JP", "euc-jp"}) {
        SCOPED_TRACE(encoding);
        const std::string declared =
            std::string("<?xml version=\"1.0\" encoding=\"") + encoding + "\"?>\n" + body;
        // The first letter picks the iconv name, so both spellings of each encoding are tested.
        const bool euc = encoding[0] == 'E' || encoding[0] == 'e';
        EXPECT_EQ(parse(testing::encodeAs(declared, euc ? "EUC-JP" : "SHIFT_JIS")),
                  ParseOutcome::kSecondPass);
        EXPECT_EQ(document.feed.recordCount(), 2u);
        EXPECT_EQ(field(0, 1), utf8ToCp932("日記"));
        EXPECT_EQ(field(1, 1), utf8ToCp932("一つ目"));
        EXPECT_EQ(document.actions.size(), 1u);
        // One record, action and joint each shows the content was built once, not once per
        // reading.
        EXPECT_EQ(document.joints.size(), 1u);
    }
}

TEST_F(FeedVocabulary, ASecondReadingStartsOverInsteadOfBuildingTwice) {
    // Undeclared Shift_JIS: the first reading gets as far as the first
    // non-UTF-8 byte and has built records, an action, a joint and timing.
    const std::string xml = testing::encodeAs(
        "<rss><channel><title>A</title><item><title>B</title></item>"
        "<anim key=\"1\" name=\"x\"/><joint name=\"j\"></joint>"
        "<animation-set randomMax=\"4\"/><item><title>日本</title></item></channel></rss>",
        "SHIFT_JIS");
    EXPECT_EQ(parse(xml), ParseOutcome::kSecondPass);
    // 3 records, not 5: the second reading starts from an empty list instead of adding to what the
    // first reading built.
    EXPECT_EQ(document.feed.recordCount(), 3u);
    EXPECT_EQ(field(2, 1), utf8ToCp932("日本"));
    EXPECT_EQ(document.actions.size(), 1u);
    EXPECT_EQ(document.joints.size(), 1u);
    EXPECT_EQ(handler.randomParams().randomMax, 4);
}

TEST_F(FeedVocabulary, AMalformedDocumentKeepsWhatCameBeforeTheError) {
    EXPECT_EQ(parse("<rss><channel><title>A</title><item><title>B</title></item>"
                    "<item><title>C</oops></item></channel></rss>"),
              ParseOutcome::kMalformed);
    // The error at </oops> comes after C's text was stored, so the third record keeps "C".
    EXPECT_EQ(document.feed.recordCount(), 3u);
    EXPECT_EQ(field(1, 1), "B");
    EXPECT_EQ(field(2, 1), "C");
    EXPECT_EQ(diagnostics.text(), "Parse error at line 1:\n(7)mismatched tag\n");
}

TEST_F(FeedVocabulary, EveryCutOfADocumentParsesWhatItHolds) {
    const std::string full =
        "<rss><channel><title>日記</title><item><title>I</title><link>L</link></item>"
        "<animation-data start=\"1\" end=\"9\"/><joint name=\"j\"><translatex num=\"2\">0 1 5 "
        "2</translatex><translation>1 2 3</translation></joint><anim key=\"2\" name=\"n\"/>"
        "</channel></rss>";
    // Every prefix from empty to full is parsed. No count may exceed that of the full document, so
    // a cut document never adds extra records, joints or actions.
    for (std::size_t length = 0; length <= full.size(); ++length) {
        SCOPED_TRACE(length);
        parse(full.substr(0, length));
        EXPECT_LE(document.feed.recordCount(), 2u);
        EXPECT_LE(document.joints.size(), 1u);
        EXPECT_LE(document.actions.size(), 1u);
    }
    EXPECT_EQ(document.feed.recordCount(), 2u);
    EXPECT_EQ(document.joints.size(), 1u);
    EXPECT_EQ(document.actions.size(), 1u);
}

// A recursive destructor overflows the stack on a list this long.
TEST(FeedListTest, LongListsAreDestroyedWithoutRecursion) {
    FeedList list;
    // reset() leaves one record, so 300,000 appends give 300,001, and the last record has index
    // 300,000.
    list.reset();
    for (int i = 0; i < 300'000; ++i) {
        list.append();
    }
    list.last()->fields[1] = "x";
    EXPECT_EQ(list.recordCount(), 300'001u);
    EXPECT_EQ(*list.field(300'000, 1), "x");
    // Reset tears down the 300,001 records and leaves a single fresh one.
    list.reset();
    EXPECT_EQ(list.recordCount(), 1u);
}

}  // namespace
}  // namespace plimbo
