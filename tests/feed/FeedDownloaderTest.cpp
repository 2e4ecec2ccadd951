/*
 * Tests FeedDownloader from start to end. A download begun by request() reaches the FeedWorld
 * targets only when the main loop calls poll(), so each test drives poll() frame by frame through
 * framesUntilApplied. DownloaderAgainstLoopback pairs a real curl client with a local HTTP server
 * to cover encodings, transport failures, timeouts, ending a transfer by destruction, and
 * tick()-driven conditional refreshes. DownloaderQueue uses a FakeHttpClient whose gate holds a
 * transfer open, so queuing, replacement and a model change during a download can be timed
 * exactly. Results are read from the feed list, model, view, animation state, diagnostics stream
 * and recorded message boxes.
 */
#include "feed/FeedDownloader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FeedTestSupport.h"
#include "LoopbackHttpServer.h"
#include "platform/curl/CurlHttpClient.h"
#include "xml/CodePageConversion.h"

namespace plimbo {
namespace {

using testing::FakeHttpClient;
using testing::FeedWorld;
using testing::LoopbackHttpServer;

// The loop in framesUntilApplied gives up here with a failure, so a hang cannot stall the test
// run.
constexpr int kMaxPolls = 20'000;  // 100 s of 5 ms frames; only a hang gets there

// Polls between "frames" like the main loop until a download was applied and
// returns how many frames went by meanwhile.
int framesUntilApplied(FeedDownloader& downloader) {
    int frames = 0;
    // poll() returns true only on the frame that applied a result, so each false return counts as
    // one frame; a result ready on the first call gives 0.
    while (!downloader.poll()) {
        ++frames;
        if (frames > kMaxPolls) {
            // ADD_FAILURE rather than ASSERT because this helper returns a value; the test goes on
            // checking whatever state the targets hold.
            ADD_FAILURE() << "no download was applied";
            break;
        }
        // The sleep stands in for the gap between frames and gives the download thread time to
        // run.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return frames;
}

// Wraps a body in a reply marked as XML; the status and every other reply field keep their
// defaults.
LoopbackHttpServer::Reply replyWith(std::string body) {
    LoopbackHttpServer::Reply reply;
    reply.headers = {{"Content-Type", "application/xml"}};
    reply.body = std::move(body);
    return reply;
}

class DownloaderAgainstLoopback : public ::testing::Test {
  protected:
    // Expects the request to start at once because nothing else is in flight, then waits for it to
    // be applied; busy() false afterwards shows nothing stayed queued behind it.
    void download(const std::string& path, FeedVariant variant = FeedVariant::kStandard) {
        EXPECT_EQ(downloader.request(server.url(path), variant),
                  FeedDownloader::RequestState::kStarted);
        framesUntilApplied(downloader);
        EXPECT_FALSE(downloader.busy());
    }

    LoopbackHttpServer server;
    platform::CurlHttpClient client;
    FeedWorld world;
    // Declared last so it is built from a ready client and world, and destroyed first, ending its
    // transfer before the client, world and server go away.
    FeedDownloader downloader{world.targets, &client, world.settings()};
};

// One channel and two items, the second with only a title, so a full parse gives three records;
// the non-ASCII text checks conversion, and no XML declaration is included because each case
// prefixes its own.
const char* const kRss =
    "<rss version=\"2.0\"><channel><title>日記</title><link>http://example.test/</link>\n"
    "<description>毎日のこと</description>\n"
    "<item><title>一つ目</title><link>http://example.test/1</link>"
    "<description>本文</description><pubDate>Mon, 01 Jan 2024 00:00:00 GMT</pubDate></item>\n"
    "<item><title>二つ目</title></item>\n</channel></rss>\n";

// The label also serves as the route path, the declaration goes into the XML prolog, and the iconv
// name picks the byte encoding sent.
struct EncodingCase {
    const char* what;
    const char* declaration;
    const char* iconvName;  // null: UTF-8 as written
};

TEST_F(DownloaderAgainstLoopback, FeedsInUtf8ShiftJisAndEucJp) {
    const std::vector<EncodingCase> cases = {
        {"UTF-8", "UTF-8", nullptr},
        {"Shift_JIS", "Shift_JIS", "SHIFT_JIS"},
        {"EUC-JP", "EUC-JP", "EUC-JP"},
    };
    for (const EncodingCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string document =
            std::string("<?xml version=\"1.0\" encoding=\"") + c.declaration + "\"?>\n" + kRss;
        const std::string path = std::string("/") + c.what;
        server.route(path,
                     replyWith(c.iconvName != nullptr ? testing::encodeAs(document, c.iconvName)
                                                      : document));
        download(path);
        EXPECT_TRUE(world.messageBox.shown.empty());
        // Record 0 is the channel and records 1 and 2 the items; field 2 is the description, 3 the
        // link, 4 the date. Stored text is code page 932 whatever the wire encoding.
        ASSERT_EQ(world.feed.feedRecordCount(), 3u);
        EXPECT_EQ(world.title(0), utf8ToCp932("日記"));
        EXPECT_EQ(*world.feed.feedItemField(0, 2), utf8ToCp932("毎日のこと"));
        EXPECT_EQ(world.title(1), utf8ToCp932("一つ目"));
        EXPECT_EQ(*world.feed.feedItemField(1, 3), "http://example.test/1");
        EXPECT_EQ(*world.feed.feedItemField(1, 4), "Mon, 01 Jan 2024 00:00:00 GMT");
        EXPECT_EQ(world.title(2), utf8ToCp932("二つ目"));
    }
}

TEST_F(DownloaderAgainstLoopback, AFeedWithoutItemsLeavesOnlyTheChannel) {
    server.route("/empty", replyWith("<rss><channel><title>Quiet</title></channel></rss>"));
    download("/empty");
    // Only the channel record: a document with no item elements adds nothing after record 0.
    EXPECT_EQ(world.feed.feedRecordCount(), 1u);
    EXPECT_EQ(world.title(0), "Quiet");
}

// The document's rotatex keys are 0 at frame 0 and pi at frame 30, and the test expects 180 at
// frame 30, so rotation keys arrive in degrees on joint 1. Joint 0 is not named in the document
// and keeps its translateX of 50.
TEST_F(DownloaderAgainstLoopback, AnAnimationDocumentBindsJointsAndAddsActions) {
    world.animation.randomMax = 6;
    server.route("/animation",
                 replyWith("<plimbo><animation-data start=\"0\" end=\"30\"/>\n"
                           "<joint name=\"arm\"><rotatex num=\"2\">0 0 30 3.1415927</rotatex>"
                           "</joint>\n<anim key=\"7\" name=\"spin\" start=\"0\" end=\"30\"/>\n"
                           "<animation-set randomMax=\"0\" randomTime=\"99\"/></plimbo>"));
    download("/animation");
    EXPECT_EQ(world.feed.feedRecordCount(), 1u);
    EXPECT_EQ(world.model.jointAt(1)->rotateX->evaluate(30), 180.0);
    EXPECT_EQ(world.model.jointAt(1)->translateX->evaluate(30), 0.0);
    EXPECT_EQ(world.model.jointAt(0)->translateX->evaluate(30), 50.0);
    EXPECT_EQ(world.view.endFrame, 30);
    EXPECT_EQ(world.animation.actions[7].name, "spin");
    // randomMax 0 changes nothing.
    EXPECT_EQ(world.animation.randomMax, 6);
    // randomTime also stays at its earlier value although the document says 99, because the whole
    // animation-set is ignored when randomMax is 0.
    EXPECT_EQ(world.animation.randomTime, 10);
}

TEST_F(DownloaderAgainstLoopback, TwoDownloadsInARowEachStartFromANewList) {
    server.route("/one", replyWith("<c><title>one</title><item/><item/><item/></c>"));
    server.route("/two", replyWith("<c><title>two</title><item><title>t</title></item></c>"));
    // On the download thread (start-up, connect now) and on the main thread
    // (a dropped address) alike.
    FeedWorld mainThreadWorld{&client};
    for (const bool onThread : {true, false}) {
        SCOPED_TRACE(onThread ? "download thread" : "main thread");
        FeedWorld& target = onThread ? world : mainThreadWorld;
        const auto fetch = [&](const std::string& path) {
            if (onThread) {
                download(path);
            } else {
                // No poll() is needed here; the call returns with the list already replaced.
                target.feed.downloadFeed(server.url(path), FeedVariant::kStandard, target.targets);
            }
        };
        fetch("/one");
        // /one gives the channel plus three empty items, 4 records; /two then gives 2, not 6, so
        // each download resets the list before filling it.
        EXPECT_EQ(target.feed.feedRecordCount(), 4u);
        fetch("/two");
        EXPECT_EQ(target.feed.feedRecordCount(), 2u);
        EXPECT_EQ(target.title(0), "two");
        EXPECT_EQ(target.title(1), "t");
    }
}

// Five failures in turn: an unrouted path, a refused port, a redirect to a file URL, and 9 MiB
// bodies. Each must show the wrong-address message exactly once, since the box log is cleared on
// every pass.
TEST_F(DownloaderAgainstLoopback, TransportFailuresShowTheWrongAddressMessage) {
    server.route("/to-file", [] {
        LoopbackHttpServer::Reply reply;
        reply.status = 302;
        reply.headers = {{"Location", "file:///etc/passwd"}};
        return reply;
    }());
    // More than 8 MiB, with and without an announced length.
    LoopbackHttpServer::Reply huge;
    // 1 << 20 is 1,048,576 bytes sent 9 times, 9 MiB in all, which passes the 8 MiB limit.
    huge.body = std::string(1 << 20, 'a');
    huge.repeat = 9;
    server.route("/huge", huge);
    // The second route sends the same 9 MiB in 64 KiB chunks, so no length is announced and the
    // limit must hold while receiving.
    huge.chunkBytes = 64 * 1024;
    server.route("/huge-chunked", huge);
    // unusedPort gives a port with no listener, so the connection is refused.
    const std::string refused =
        "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::unusedPort()) + "/feed";
    for (const std::string& url : {server.url("/missing"), refused, server.url("/to-file"),
                                   server.url("/huge"), server.url("/huge-chunked")}) {
        SCOPED_TRACE(url);
        world.messageBox.shown.clear();
        downloader.request(url, FeedVariant::kStandard);
        framesUntilApplied(downloader);
        EXPECT_EQ(world.messages(), std::vector<std::string>{"URLが間違っているようです"});
        // A failed download still leaves a one-record list, unlike the destruction tests, where
        // nothing is applied and the count stays 0.
        EXPECT_EQ(world.feed.feedRecordCount(), 1u);
    }
    // Only the loopback server was asked, and it never for a local file.
    for (const auto& request : server.requests()) {
        EXPECT_NE(request.path, "/etc/passwd");
    }
}

TEST_F(DownloaderAgainstLoopback, AMalformedDocumentKeepsItsFirstPartsSilently) {
    // The third item's title is closed by </item>, so parsing stops there after the channel, item
    // B and the item holding C have been built.
    server.route("/broken", replyWith("<rss><channel><title>A</title><item><title>B</title>"
                                      "</item><item><title>C</item></channel></rss>"));
    download("/broken");
    EXPECT_TRUE(world.messageBox.shown.empty());
    EXPECT_EQ(world.feed.feedRecordCount(), 3u);
    EXPECT_EQ(world.title(1), "B");
    // The parse error goes only to the diagnostics stream, never to a message box.
    EXPECT_NE(world.diagnostics.text().find("Parse error at line 1:\n(7)mismatched tag\n"),
              std::string::npos);
}

TEST_F(DownloaderAgainstLoopback, AStalledServerTimesOutWhileFramesGoOn) {
    LoopbackHttpServer::Reply stall;
    stall.stall = true;
    server.route("/stall", stall);
    downloader.request(server.url("/stall"), FeedVariant::kStandard);
    const int frames = framesUntilApplied(downloader);
    // The main loop went on polling through the whole (one-second) timeout.
    EXPECT_GT(frames, 1);
    EXPECT_EQ(world.messages(), std::vector<std::string>{"URLが間違っているようです"});
}

TEST_F(DownloaderAgainstLoopback, ADroppedAddressIsSilentAboutTransportErrors) {
    server.route("/feed", replyWith("<c><title>dropped</title></c>"));
    // kDrop with an unrouted path: the transport error stays silent, and nothing is written to the
    // dump.
    download("/nowhere", FeedVariant::kDrop);
    EXPECT_TRUE(world.messageBox.shown.empty());
    EXPECT_EQ(world.dump.text(), "");
    download("/feed", FeedVariant::kDrop);
    EXPECT_EQ(world.title(0), "dropped");
    // Two spaces, "TITLE: " and "dropped" plus the newline make 17 characters, so the dump starts
    // with the channel title line.
    EXPECT_EQ(world.dump.text().substr(0, 17), "  TITLE: dropped\n");
}

TEST_F(DownloaderAgainstLoopback, DestroyingTheDownloaderEndsAStalledTransfer) {
    LoopbackHttpServer::Reply stall;
    stall.stall = true;
    server.route("/stall", stall);
    FeedSettings patient = world.settings();
    // A 100,000 ms timeout cannot fire during the test, so only the destructor can end the stalled
    // transfer.
    patient.totalTimeoutMs = 100'000;
    {
        FeedDownloader leaving(world.targets, &client, patient);
        leaving.request(server.url("/stall"), FeedVariant::kStandard);
        // Waits up to 10,000 ms for the server to see the request, so the downloader is destroyed
        // mid-transfer and not before it starts.
        ASSERT_TRUE(server.waitForRequest("/stall", 10'000));
    }
    EXPECT_TRUE(world.messageBox.shown.empty());
    // Nothing was applied: no box, and the list was never even reset to its channel record.
    EXPECT_EQ(world.feed.feedRecordCount(), 0u);
}

// With a client the test holds at its gate.
class DownloaderQueue : public ::testing::Test {
  protected:
    // Registers a canned body on the fake client whose only content is a title equal to the name.
    void reply(const std::string& name) {
        http.reply("http://feeds.test/" + name, "<c><title>" + name + "</title></c>");
    }
    std::string url(const std::string& name) const { return "http://feeds.test/" + name; }

    FakeHttpClient http;
    FeedWorld world;
    FeedDownloader downloader{world.targets, &http, world.settings()};
};

// a is held open by the closed gate; b and c are queued while it runs, and c replaces b. After the
// gate opens, a is applied first, then c, and b is never fetched, giving 2 requests.
TEST_F(DownloaderQueue, ANewerRequestReplacesTheQueuedOne) {
    for (const char* name : {"a", "b", "c"}) {
        reply(name);
    }
    http.setGate(false);
    EXPECT_EQ(downloader.request(url("a"), FeedVariant::kStandard),
              FeedDownloader::RequestState::kStarted);
    // Waits until a is in flight, so b is queued rather than started.
    http.waitForRequests(1);
    EXPECT_EQ(downloader.request(url("b"), FeedVariant::kStandard),
              FeedDownloader::RequestState::kQueued);
    EXPECT_EQ(downloader.request(url("c"), FeedVariant::kStandard),
              FeedDownloader::RequestState::kQueued);
    EXPECT_TRUE(downloader.busy());
    http.setGate(true);
    framesUntilApplied(downloader);
    EXPECT_EQ(world.title(0), "a");
    framesUntilApplied(downloader);
    EXPECT_EQ(world.title(0), "c");
    EXPECT_FALSE(downloader.busy());
    const auto requests = http.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].url, url("c"));
}

TEST_F(DownloaderQueue, TheFeedListChangesOnlyInsidePoll) {
    reply("old");
    reply("new");
    downloader.request(url("old"), FeedVariant::kStandard);
    framesUntilApplied(downloader);
    downloader.request(url("new"), FeedVariant::kStandard);
    // resultWaiting() turns true while the list still shows "old", showing the result waits for
    // poll() and is not applied by the download thread.
    while (!downloader.resultWaiting()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(world.title(0), "old");
    EXPECT_TRUE(downloader.poll());
    EXPECT_EQ(world.title(0), "new");
}

TEST_F(DownloaderQueue, AModelChangedDuringTheDownloadIsBoundAfresh) {
    // The joint curves are baked on the download thread for the joints the
    // model had when the download started (hip, arm). A file drop loads
    // another model meanwhile (arm, hip: the same names, other places):
    // the curves go to the new model's hip, not to the joint at hip's old
    // place.
    http.reply(url("doc"),
               "<plimbo><animation-data start=\"0\" end=\"20\"/>"
               "<joint name=\"hip\"><translatex num=\"2\">0 1 20 3</translatex></joint>"
               "</plimbo>");
    http.setGate(false);
    ASSERT_EQ(downloader.request(url("doc"), FeedVariant::kStandard),
              FeedDownloader::RequestState::kStarted);
    http.waitForRequests(1);
    // The model is swapped while the gate holds the transfer, so the result arrives after the
    // change.
    world.model.joints.clear();
    for (const char* name : {"arm", "hip"}) {
        auto joint = std::make_unique<JOINT>(name);
        // Each new joint gets one key whose value is 50, so a joint the document does not reach
        // still reads 50 at frame 20.
        joint->translateX = std::make_unique<ANIM>(1);
        joint->translateX->keyValues[0] = 50.0;
        world.model.addJoint(std::move(joint));
    }
    http.setGate(true);
    framesUntilApplied(downloader);
    const JOINT& arm = *world.model.jointAt(0);
    const JOINT& hip = *world.model.jointAt(1);
    ASSERT_EQ(hip.name, "hip");
    // The document's hip keys go from 1 at frame 0 to 3 at frame 20, and they land on the new
    // model's second joint.
    EXPECT_EQ(hip.translateX->evaluate(20), 3.0);
    EXPECT_EQ(arm.translateX->evaluate(20), 50.0);
}

// Asks for another download while its box is up, as a drop during the box
// would.
class RequestingMessageBox final : public platform::MessageBoxService {
  public:
    // Records every box. On the first one only, it requests the next address and polls from inside
    // the box, keeping both results.
    platform::MessageResult show(const platform::MessageBoxRequest& request) override {
        shown.push_back(request.text);
        // The size check keeps a later box from requesting again.
        if (downloader != nullptr && shown.size() == 1) {
            states.push_back(downloader->request(next, FeedVariant::kStandard));
            pollsInside.push_back(downloader->poll());
        }
        return platform::MessageResult::Ok;
    }
    FeedDownloader* downloader = nullptr;
    std::string next;
    std::vector<std::string> shown;
    std::vector<FeedDownloader::RequestState> states;
    std::vector<bool> pollsInside;
};

// "gone" has no canned reply, so the download fails and shows a box. The request made inside it is
// queued, and the poll inside returns false, so nothing is applied while the box is up. The queued
// download runs on the following frames.
TEST(DownloaderReentry, ARequestFromInsideTheMessageBoxRunsAfterIt) {
    FakeHttpClient http;
    http.reply("http://feeds.test/after", "<c><title>after</title></c>");
    FeedWorld world;
    RequestingMessageBox box;
    // Built by hand so the reentrant box takes the place of the world's own message box.
    FeedTargets targets{world.feed, world.model, world.view, world.animation, box};
    FeedDownloader downloader(targets, &http, world.settings());
    box.downloader = &downloader;
    box.next = "http://feeds.test/after";
    downloader.request("http://feeds.test/gone", FeedVariant::kStandard);
    framesUntilApplied(downloader);
    EXPECT_EQ(box.states,
              std::vector<FeedDownloader::RequestState>{FeedDownloader::RequestState::kQueued});
    EXPECT_EQ(box.pollsInside, std::vector<bool>{false});
    EXPECT_TRUE(downloader.busy());
    framesUntilApplied(downloader);
    EXPECT_EQ(world.title(0), "after");
    EXPECT_EQ(box.shown, std::vector<std::string>{"URLが間違っているようです"});
}

TEST_F(DownloaderQueue, DestroyingCancelsAWaitingTransferAndAppliesNothing) {
    reply("late");
    http.setGate(false);
    {
        FeedDownloader leaving(world.targets, &http, world.settings());
        leaving.request(url("late"), FeedVariant::kStandard);
        // "later" is queued behind "late", which the gate holds.
        leaving.request(url("later"), FeedVariant::kStandard);
        http.waitForRequests(1);
    }
    // Destruction cancels the waiting transfer and drops the queued one, so only one request went
    // out and nothing was applied.
    EXPECT_EQ(http.requests().size(), 1u);
    EXPECT_EQ(world.feed.feedRecordCount(), 0u);
    EXPECT_TRUE(world.messageBox.shown.empty());
}

// 30 × 60,000 = 1,800,000 ms.
constexpr std::uint32_t kThirtyMinutesMs = 30 * 60'000;

// Each character of items becomes an item titled with it, so "AB" gives items A and B; extra, such
// as a ttl element, goes right after the channel title.
std::string rssWithItems(const std::string& items, const std::string& extra = "") {
    std::string body = "<rss><channel><title>News</title>" + extra;
    for (const char item : items) {
        body += std::string("<item><title>") + item + "</title></item>";
    }
    return body + "</channel></rss>";
}

// Skips record 0, the channel, and returns only item titles.
std::vector<std::string> titlesOf(const FeedWorld& world) {
    std::vector<std::string> titles;
    for (std::size_t n = 1; n < world.feed.feedRecordCount(); ++n) {
        titles.push_back(world.title(n));
    }
    return titles;
}

// Runs ticks like the frames of the main loop at `nowMs` until the refresh
// that tick starts has been applied.
void refreshAt(FeedDownloader& downloader, std::uint32_t nowMs) {
    downloader.tick(nowMs);
    // ASSERT returns only from this helper; the caller goes on, and the failure is still recorded.
    ASSERT_TRUE(downloader.busy()) << "no refresh started at " << nowMs;
    framesUntilApplied(downloader);
}

TEST_F(DownloaderAgainstLoopback, RefreshesAskConditionallyAndKeepItemsUnlessTheFeedChanged) {
    const std::string lastModified = "Sat, 12 Dec 2026 10:00:00 GMT";
    LoopbackHttpServer::Reply first = replyWith(rssWithItems("AB"));
    first.headers.push_back({"ETag", "\"v1\""});
    first.headers.push_back({"Last-Modified", lastModified});
    server.route("/news", first);
    const std::uint32_t start = 4'000'000'000u;  // the clock wraps before the refresh
    downloader.tick(start);
    download("/news");
    EXPECT_EQ(titlesOf(world), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(downloader.refreshIntervalMs(), kThirtyMinutesMs);
    // The first request carries no If-None-Match because no ETag is known yet.
    EXPECT_TRUE(server.requests().back().header("If-None-Match").empty());

    // Not due a millisecond early.
    downloader.tick(start + kThirtyMinutesMs - 1);
    EXPECT_FALSE(downloader.busy());

    // Unchanged: one short 304, the items stay.
    LoopbackHttpServer::Reply unchanged;
    unchanged.status = 304;
    server.route("/news", unchanged);
    std::uint32_t now = start + kThirtyMinutesMs;
    refreshAt(downloader, now);
    LoopbackHttpServer::Request asked = server.requests().back();
    // The refresh sends the stored ETag and Last-Modified back as validators; the 304 keeps items
    // A and B.
    EXPECT_EQ(asked.header("If-None-Match"), "\"v1\"");
    EXPECT_EQ(asked.header("If-Modified-Since"), lastModified);
    EXPECT_EQ(titlesOf(world), (std::vector<std::string>{"A", "B"}));

    // Changed: the new items replace the old ones.
    LoopbackHttpServer::Reply changed = replyWith(rssWithItems("CDE"));
    changed.headers.push_back({"ETag", "\"v2\""});
    server.route("/news", changed);
    now += kThirtyMinutesMs;
    refreshAt(downloader, now);
    // After a 304 the stored ETag is still "v1"; the "v2" from this reply is sent on the next
    // refresh.
    EXPECT_EQ(server.requests().back().header("If-None-Match"), "\"v1\"");
    EXPECT_EQ(titlesOf(world), (std::vector<std::string>{"C", "D", "E"}));

    // Failing server, broken document, server gone: the items stay, the log
    // says so, no message box.
    LoopbackHttpServer::Reply failing;
    failing.status = 500;
    server.route("/news", failing);
    now += kThirtyMinutesMs;
    refreshAt(downloader, now);
    EXPECT_EQ(server.requests().back().header("If-None-Match"), "\"v2\"");
    EXPECT_EQ(titlesOf(world), (std::vector<std::string>{"C", "D", "E"}));
    // A truncated document: it opens rss, channel, item and title but closes none of them.
    server.route("/news", replyWith("<rss><channel><item><title>X</title>"));
    now += kThirtyMinutesMs;
    refreshAt(downloader, now);
    EXPECT_EQ(titlesOf(world), (std::vector<std::string>{"C", "D", "E"}));
    EXPECT_TRUE(world.messageBox.shown.empty());
    const std::string log = world.diagnostics.text();
    // The log names the address, the cause and the item count, 3, kept from the last good
    // download.
    EXPECT_NE(log.find("Feed refresh of \"" + server.url("/news") +
                       "\" failed (HTTP status 500); keeping the 3 items shown before"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("failed (the document is not well formed); keeping the 3 items"),
              std::string::npos)
        << log;
    // Refreshing goes on after a failure.
    EXPECT_EQ(downloader.refreshIntervalMs(), kThirtyMinutesMs);
}

TEST_F(DownloaderAgainstLoopback, AFeedsTtlLengthensTheRefreshIntervalButNeverShortensIt) {
    // Each case is a ttl fragment and the interval it should give in minutes: a ttl under the
    // 30-minute setting is ignored, " 45 min" is read as 45, text that is not a number falls back
    // to 30, and a huge value is capped at 24 × 24 × 60 = 34,560 minutes.
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"", 30},
        {"<ttl>90</ttl>", 90},
        {"<ttl>10</ttl>", 30},
        {"<ttl> 45 min</ttl>", 45},
        {"<ttl>soon</ttl>", 30},
        {"<ttl>99999999999</ttl>", 24 * 24 * 60},
    };
    for (const auto& [ttl, minutes] : cases) {
        SCOPED_TRACE(ttl);
        server.route("/ttl", replyWith(rssWithItems("A", ttl)));
        download("/ttl");
        EXPECT_EQ(downloader.refreshIntervalMs(), minutes * 60'000u);
    }
}

TEST(DownloaderRefreshSetting, ZeroMinutesMeansNoRefreshAndTheSettingCanChange) {
    LoopbackHttpServer server;
    server.route("/news", replyWith(rssWithItems("A")));
    platform::CurlHttpClient client;
    FeedWorld world;
    FeedSettings settings = world.settings();
    settings.refreshMinutes = 0;
    FeedDownloader downloader{world.targets, &client, settings};
    downloader.request(server.url("/news"), FeedVariant::kStandard);
    framesUntilApplied(downloader);
    // Zero minutes gives an interval of 0, and even a tick at 2^31 ms starts nothing.
    EXPECT_FALSE(downloader.refreshIntervalMs());
    downloader.tick(1u << 31);
    EXPECT_FALSE(downloader.busy());

    // The user's setting, from the next download on.
    downloader.setRefreshMinutes(45);
    downloader.request(server.url("/news"), FeedVariant::kStandard);
    framesUntilApplied(downloader);
    EXPECT_EQ(downloader.refreshIntervalMs(), 45u * 60'000u);
}

// A dropped address is not refreshed, and an address whose failure was shown
// once is not shown again.
TEST_F(DownloaderAgainstLoopback, TheErrorBoxComesOncePerAddressAndDropsAreNotRefreshed) {
    server.route("/news", replyWith(rssWithItems("A")));
    download("/news");
    server.route("/dropped", replyWith(rssWithItems("D")));
    download("/dropped", FeedVariant::kDrop);
    // 5,400,000 ms is well past the interval. The last download was a drop, yet the refresh asks
    // for /news, so a drop does not become the refresh address.
    downloader.tick(3 * kThirtyMinutesMs);
    framesUntilApplied(downloader);
    EXPECT_EQ(server.requests().back().path, "/news");

    const std::string missing = server.url("/missing");
    // The same failing address twice, and the box appears only the first time.
    for (int attempt = 0; attempt < 2; ++attempt) {
        downloader.request(missing, FeedVariant::kStandard);
        framesUntilApplied(downloader);
    }
    EXPECT_EQ(world.messages(), std::vector<std::string>{"URLが間違っているようです"});
}

}  // namespace
}  // namespace plimbo
