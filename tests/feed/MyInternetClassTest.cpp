/*
 * Exercises the feed reader step by step against the scripted FakeHttpClient. It covers the open,
 * openUrl, readAll, parseFeed and close order, and what steps do when called out of that order. It
 * also checks the 255-byte NUL cut-off, non-UTF-8 feeds, URL scheme filtering and transport
 * errors. The last tests drive fetchFeed() and dumpFeed(). Each test reads the request list the
 * fake recorded and the diagnostics written to a CapturedStream.
 */
#include "feed/MyInternetClass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FeedTestSupport.h"
#include "feed/TransportError.h"

namespace plimbo {
namespace {

using testing::CapturedStream;
using testing::FakeHttpClient;

constexpr const char* kUrl = "http://feeds.test/rss";

class ReaderSteps : public ::testing::Test {
  protected:
    // Odd timeout values let the request test see that they are copied into each HttpGet
    // unchanged.
    FeedSettings quiet() {
        FeedSettings settings;
        settings.diagnostics = diagnostics.file();
        settings.connectTimeoutMs = 1234;
        settings.totalTimeoutMs = 5678;
        return settings;
    }

    CapturedStream diagnostics;
    FakeHttpClient http;
    MyInternetClass reader{&http, quiet()};
};

TEST_F(ReaderSteps, StepsWithoutSessionOrResponseDoNothing) {
    EXPECT_EQ(reader.openUrl(kUrl), 0);
    EXPECT_EQ(reader.readAll(), 0);
    EXPECT_EQ(reader.parseFeed(), 0);
    EXPECT_EQ(reader.feedRecordCount(), 0u);
    EXPECT_EQ(reader.feedItemField(0, 1), nullptr);
    EXPECT_TRUE(http.requests().empty());
    // Opening a session alone already gives one record, the empty channel. A parse with nothing
    // read still returns 0.
    EXPECT_EQ(reader.open("agent"), 1);
    EXPECT_EQ(reader.readAll(), 0);
    EXPECT_EQ(reader.parseFeed(), 0);  // nothing read yet
    EXPECT_EQ(reader.feedRecordCount(), 1u);
}

TEST_F(ReaderSteps, ADownloadRunsOpenFetchReadParseClose) {
    http.reply(kUrl, "<rss><channel><title>T</title><item><title>I</title></item></channel></rss>");
    EXPECT_EQ(reader.open(std::string(MyInternetClass::kAgent)), 1);
    EXPECT_EQ(reader.openUrl(kUrl), 1);
    EXPECT_TRUE(reader.buffer().empty());
    EXPECT_EQ(reader.readAll(), 1);
    // The body is 75 bytes long: 5+9+7+1+8+6+7+1+8+7+10+6.
    EXPECT_EQ(reader.buffer().size(), 75u);
    EXPECT_EQ(reader.parseFeed(), 1);
    EXPECT_EQ(reader.lastParseOutcome(), ParseOutcome::kFirstPass);
    EXPECT_EQ(reader.close(), 1);
    EXPECT_FALSE(reader.sessionOpen());
    EXPECT_FALSE(reader.responseOpen());
    EXPECT_TRUE(reader.buffer().empty());
    // Record 0 is the channel and record 1 the single item, so field 1 of record 1 is the item
    // title.
    EXPECT_EQ(reader.feedRecordCount(), 2u);
    EXPECT_EQ(*reader.feedItemField(1, 1), "I");

    const std::vector<platform::HttpGet> sent = http.requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].url, kUrl);
    EXPECT_EQ(sent[0].userAgent, "Plimbo 3D RSS Reader");
    EXPECT_EQ(sent[0].connectTimeoutMs, 1234u);
    EXPECT_EQ(sent[0].totalTimeoutMs, 5678u);
    // The response cap is 8 MiB, which is 8 << 20 = 8388608 bytes.
    EXPECT_EQ(sent[0].maxBodyBytes, std::size_t{8} << 20);
    EXPECT_EQ(sent[0].maxRedirects, 5);
}

struct NulCase {
    const char* what;
    std::string body;
    std::string expected;
};

// Each case traces the cut. A NUL at index 10 drops the 244 bytes that follow it in the first
// piece, but the second piece's 56 bytes survive. A NUL at index 255 opens the second piece and so
// drops all 10 of its bytes.
TEST_F(ReaderSteps, ANulByteCutsOffTheRestOfIts255BytePiece) {
    const std::vector<NulCase> cases = {
        {"NUL early in the first piece", std::string(10, 'a') + '\0' + std::string(300, 'b'),
         std::string(10, 'a') + std::string(56, 'b')},
        {"NUL as the last byte of a piece", std::string(254, 'a') + '\0' + "bc",
         std::string(254, 'a') + "bc"},
        {"NUL opening the second piece", std::string(255, 'a') + '\0' + std::string(10, 'b'),
         std::string(255, 'a')},
        {"no NUL", std::string(600, 'x'), std::string(600, 'x')},
    };
    for (const NulCase& c : cases) {
        SCOPED_TRACE(c.what);
        http.reply(kUrl, c.body);
        reader.open("agent");
        reader.openUrl(kUrl);
        reader.readAll();
        EXPECT_EQ(reader.buffer(), c.expected);
        reader.close();
    }
}

// Feeds in encodings expat does not know, and UTF-16 feeds whose every other
// byte is NUL, give their item titles in code page 932.
TEST_F(ReaderSteps, FeedsInOtherEncodingsKeepTheirText) {
    const std::string title = "\xD0\x9C\xD0\xB8\xD1\x80";       // "Мир" in UTF-8
    const std::string cp932Title = "\x84\x4D\x84\x79\x84\x82";  // iconv -t CP932
    auto rss = [&](const std::string& encoding) {
        return "<?xml version=\"1.0\" encoding=\"" + encoding +
               "\"?><rss><channel><title>T</title><item><title>" + title +
               "</title></item></channel></rss>";
    };
    // KOI8-R: "Мир" is 0xED 0xC9 0xD2.
    std::string koi8 = rss("KOI8-R");
    koi8.replace(koi8.find(title), title.size(), "\xED\xC9\xD2");
    // UTF-16LE with a byte-order mark, from the ASCII and the three letters.
    std::string utf16 = "\xFF\xFE";
    const std::string doc = rss("UTF-16");
    // Only one- and two-byte UTF-8 sequences occur in doc. A two-byte sequence is joined into 11
    // bits and written low byte first. For the lead 0xD0 and 0x9C, that gives (0x10<<6)|0x1C =
    // 0x41C, written as 0x1C, 0x04.
    for (std::size_t i = 0; i < doc.size();) {
        const unsigned char lead = static_cast<unsigned char>(doc[i]);
        if (lead < 0x80) {
            utf16 += doc[i];
            utf16 += '\0';
            ++i;
        } else {  // two-byte UTF-8 sequence
            const unsigned code =
                (lead & 0x1Fu) << 6 | (static_cast<unsigned char>(doc[i + 1]) & 0x3Fu);
            utf16 += static_cast<char>(code & 0xFF);
            utf16 += static_cast<char>(code >> 8);
            i += 2;
        }
    }
    for (const auto& [what, body] : {std::pair{"KOI8-R", koi8}, std::pair{"UTF-16", utf16}}) {
        SCOPED_TRACE(what);
        http.reply(kUrl, body);
        reader.open("agent");
        reader.openUrl(kUrl);
        reader.readAll();
        // readAll must keep the full body even in the UTF-16 case, although every other byte there
        // is NUL.
        EXPECT_EQ(reader.buffer().size(), body.size());
        reader.parseFeed();
        reader.close();
        ASSERT_EQ(reader.feedRecordCount(), 2u);
        EXPECT_EQ(*reader.feedItemField(1, 1), cp932Title);
    }
}

TEST_F(ReaderSteps, OnlyWebAddressesAreFetched) {
    reader.open("agent");
    for (const char* refused : {"file:///etc/passwd", "plain words", "ftp://feeds.test/rss", "",
                                "httpx://feeds.test/", "/etc/passwd"}) {
        SCOPED_TRACE(refused);
        try {
            reader.openUrl(refused);
            ADD_FAILURE() << "fetched";
        } catch (const TransportError& error) {
            EXPECT_EQ(error.kind(), platform::HttpFailure::UnsupportedUrl);
        }
    }
    EXPECT_TRUE(http.requests().empty());
    // The scheme check ignores case, so an upper-case HTTPS address is fetched.
    http.reply("HTTPS://feeds.test/rss", "<a/>");
    EXPECT_EQ(reader.openUrl("HTTPS://feeds.test/rss"), 1);
}

TEST_F(ReaderSteps, ClientFailuresAndOverLargeBodiesAreTransportErrors) {
    http.fail(kUrl, platform::HttpFailure::HttpStatus, "HTTP status 404");
    reader.open("agent");
    try {
        reader.openUrl(kUrl);
        ADD_FAILURE() << "no error";
    } catch (const TransportError& error) {
        EXPECT_EQ(error.kind(), platform::HttpFailure::HttpStatus);
        EXPECT_STREQ(error.what(), "HTTP status 404");
    }
    // A client that ignored the limit does not get past it.
    FeedSettings small = quiet();
    small.maxResponseBytes = 100;
    MyInternetClass limited(&http, small);
    // One byte over the 100-byte limit must fail, and no response may stay open after the throw.
    http.reply(kUrl, std::string(101, 'x'));
    limited.open("agent");
    EXPECT_THROW(limited.openUrl(kUrl), TransportError);
    EXPECT_FALSE(limited.responseOpen());
}

TEST_F(ReaderSteps, FetchFeedReportsAndClosesOnFailure) {
    http.reply(kUrl, "<c><title>old</title></c>");
    EXPECT_EQ(reader.fetchFeed(kUrl, FeedVariant::kStandard).failure, FeedFailure::kNone);
    EXPECT_EQ(*reader.feedItemField(0, 1), "old");

    // The fake has no reply for this URL, so it fails with CannotConnect. The report carries that
    // error's text into the diagnostic line.
    const FeedDownloadReport report =
        reader.fetchFeed("http://feeds.test/gone", FeedVariant::kDrop);
    EXPECT_EQ(report.failure, FeedFailure::kTransport);
    EXPECT_EQ(report.variant, FeedVariant::kDrop);
    EXPECT_TRUE(report.feedReset);
    EXPECT_FALSE(report.parsed);
    EXPECT_FALSE(reader.sessionOpen());
    // The session had opened: the feed is a fresh, empty one.
    EXPECT_EQ(reader.feedRecordCount(), 1u);
    EXPECT_EQ(*reader.feedItemField(0, 1), "");
    EXPECT_EQ(diagnostics.text(),
              "Feed download of \"http://feeds.test/gone\" failed: connection refused\n");

    // From here on every get() throws a plain runtime_error, which fetchFeed reports as kOther
    // rather than kTransport.
    http.throwOnGet("boom");
    EXPECT_EQ(reader.fetchFeed(kUrl, FeedVariant::kStandard).failure, FeedFailure::kOther);
}

TEST_F(ReaderSteps, DumpFeedPrintsEveryRecord) {
    http.reply(kUrl,
               "<c><title>T</title><description>D</description><item><title>I</title>"
               "<link>L</link><pubdate>P</pubdate><animationset>A</animationset></item></c>");
    reader.fetchFeed(kUrl, FeedVariant::kStandard);
    CapturedStream out;
    reader.dumpFeed(out.file());
    // Every record prints six labelled lines followed by a dashed separator, with missing fields
    // left empty. Here pubdate fills DATE and animationset fills ANIM.
    EXPECT_EQ(out.text(),
              "  TITLE: T\n  DESC:  D\n  LINK:  \n  DATE:  \n  JOINT: \n  ANIM: \n"
              "---------------------------------------\n"
              "  TITLE: I\n  DESC:  \n  LINK:  L\n  DATE:  P\n  JOINT: \n  ANIM: A\n"
              "---------------------------------------\n");
}

}  // namespace
}  // namespace plimbo
