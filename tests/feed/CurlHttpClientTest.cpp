/*
 * Tests CurlHttpClient against an in-process loopback HTTP server. Each test registers canned
 * replies by path, calls get, and checks both the HttpResponse and the requests the server
 * recorded. The fixture's request() sets tight limits, a 1000-byte body cap and a 1-second total
 * timeout, so the size and stall cases finish quickly. The tests cover the no-cache headers,
 * validators across redirects, header injection, the redirect limit, the allowed schemes, the body
 * limit for announced and chunked bodies, how failures are classified, and cancellation through a
 * stop token.
 */
#include "platform/curl/CurlHttpClient.h"

#include <gtest/gtest.h>

#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackHttpServer.h"

namespace plimbo {
namespace {

using platform::HttpFailure;
using testing::LoopbackHttpServer;

class CurlAgainstLoopback : public ::testing::Test {
  protected:
    // The total timeout of 1000 ms is what ends the /stall case. The 1000-byte cap is the limit
    // the body-size tests sit on, just below and just above.
    platform::HttpGet request(const std::string& path) const {
        platform::HttpGet get;
        get.url = server.url(path);
        get.userAgent = "Plimbo 3D RSS Reader";
        get.connectTimeoutMs = 2000;
        get.totalTimeoutMs = 1000;
        get.maxBodyBytes = 1000;
        return get;
    }

    // A 302 carrying only a Location header.
    static LoopbackHttpServer::Reply redirectTo(const std::string& location) {
        LoopbackHttpServer::Reply reply;
        reply.status = 302;
        reply.headers = {{"Location", location}};
        return reply;
    }

    LoopbackHttpServer server;
    platform::CurlHttpClient client;
};

TEST_F(CurlAgainstLoopback, GetsTheBodyWithTheAgentAndNoCacheHeaders) {
    LoopbackHttpServer::Reply reply;
    reply.headers = {{"Content-Type", "application/rss+xml"}};
    reply.body = "<rss version=\"2.0\"/>";
    server.route("/feed", reply);
    const platform::HttpResponse response = client.get(request("/feed"), {});
    EXPECT_EQ(response.failure, HttpFailure::None) << response.error;
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "<rss version=\"2.0\"/>");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/feed");
    EXPECT_EQ(requests[0].header("User-Agent"), "Plimbo 3D RSS Reader");
    EXPECT_EQ(requests[0].header("Cache-Control"), "no-cache");
    EXPECT_EQ(requests[0].header("Pragma"), "no-cache");
}

TEST_F(CurlAgainstLoopback, ValidatorsGoOutAndComeBackAndA304HasNoBody) {
    LoopbackHttpServer::Reply first;
    // The lowercase header name checks that validators are read regardless of case.
    first.headers = {{"etag", "W/\"abc\""}};
    first.body = "<rss/>";
    server.route("/feed", first);
    // A redirect's own validators are not the document's.
    LoopbackHttpServer::Reply moved = redirectTo(server.url("/feed"));
    moved.headers.push_back({"ETag", "\"redirect\""});
    moved.headers.push_back({"Last-Modified", "Thu, 01 Jan 2026 00:00:00 GMT"});
    server.route("/moved", moved);
    LoopbackHttpServer::Reply unchanged;
    unchanged.status = 304;
    server.route("/same", unchanged);

    // /moved redirects to /feed, so the etag comes from /feed. lastModified stays empty because
    // only the redirect sent one.
    const platform::HttpResponse fresh = client.get(request("/moved"), {});
    EXPECT_EQ(fresh.failure, HttpFailure::None);
    EXPECT_EQ(fresh.etag, "W/\"abc\"");
    EXPECT_EQ(fresh.lastModified, "");
    // request() sets no validators, so the first request carries no If-None-Match.
    EXPECT_TRUE(server.requests().back().header("If-None-Match").empty());

    platform::HttpGet conditional = request("/same");
    conditional.ifNoneMatch = fresh.etag;
    conditional.ifModifiedSince = "Sat, 12 Dec 2026 10:00:00 GMT";
    const platform::HttpResponse same = client.get(conditional, {});
    EXPECT_EQ(same.failure, HttpFailure::None);
    EXPECT_EQ(same.status, 304);
    // A 304 is not a failure, and it comes back with an empty body.
    EXPECT_TRUE(same.body.empty());
    EXPECT_EQ(server.requests().back().header("If-None-Match"), "W/\"abc\"");
    EXPECT_EQ(server.requests().back().header("If-Modified-Since"),
              "Sat, 12 Dec 2026 10:00:00 GMT");

    // A validator that would break the request into more lines is not sent.
    conditional.ifNoneMatch = "\"x\"\r\nX-Injected: 1";
    // The response is ignored; only the request the server saw is checked.
    client.get(conditional, {});
    // The whole header is dropped, and no line split out of it reaches the server as a header of
    // its own.
    EXPECT_TRUE(server.requests().back().header("If-None-Match").empty());
    EXPECT_TRUE(server.requests().back().header("X-Injected").empty());
}

TEST_F(CurlAgainstLoopback, FollowsAtMostFiveRedirects) {
    // Builds the chain /r1 to /r2 up to /r6 and then /final. From /r2 it takes five redirects and
    // passes; from /r1 it takes six and fails with an error naming redirects.
    for (int i = 1; i <= 6; ++i) {
        server.route("/r" + std::to_string(i),
                     redirectTo(i < 6 ? "/r" + std::to_string(i + 1) : std::string("/final")));
    }
    LoopbackHttpServer::Reply final;
    final.body = "done";
    server.route("/final", final);
    const platform::HttpResponse five = client.get(request("/r2"), {});
    EXPECT_EQ(five.failure, HttpFailure::None) << five.error;
    EXPECT_EQ(five.body, "done");
    const platform::HttpResponse six = client.get(request("/r1"), {});
    EXPECT_EQ(six.failure, HttpFailure::Failed);
    EXPECT_NE(six.error.find("redirect"), std::string::npos) << six.error;
}

// 1000 bytes equals maxBodyBytes and passes both with a Content-Length and chunked into 7-byte
// pieces, that is 142 chunks of 7 and one of 6.
TEST_F(CurlAgainstLoopback, BodiesUpToTheLimitPassLargerOnesFail) {
    LoopbackHttpServer::Reply exact;
    exact.body = std::string(1000, 'x');
    server.route("/exact", exact);
    LoopbackHttpServer::Reply exactChunked = exact;
    exactChunked.chunkBytes = 7;
    server.route("/exact-chunked", exactChunked);
    EXPECT_EQ(client.get(request("/exact"), {}).body.size(), 1000u);
    EXPECT_EQ(client.get(request("/exact-chunked"), {}).body.size(), 1000u);
}

struct FailureCase {
    const char* what;
    std::string path;
    HttpFailure expected;
};

TEST_F(CurlAgainstLoopback, FailuresAreClassifiedAndCarryNoBody) {
    LoopbackHttpServer::Reply error;
    error.status = 500;
    error.body = "<html>error page</html>";
    server.route("/error", error);
    server.route("/to-file", redirectTo("file:///etc/passwd"));
    LoopbackHttpServer::Reply big;
    // One byte over the cap. It is sent once with a Content-Length and once in 100-byte chunks, so
    // the limit must hold both with and without an announced length.
    big.body = std::string(1001, 'x');
    server.route("/big", big);
    LoopbackHttpServer::Reply bigChunked = big;
    bigChunked.chunkBytes = 100;
    server.route("/big-chunked", bigChunked);
    LoopbackHttpServer::Reply stall;
    stall.stall = true;
    server.route("/stall", stall);

    const std::vector<FailureCase> cases = {
        {"not found", "/missing", HttpFailure::HttpStatus},
        {"server error", "/error", HttpFailure::HttpStatus},
        {"redirect to file://", "/to-file", HttpFailure::UnsupportedUrl},
        {"announced body too large", "/big", HttpFailure::TooLarge},
        {"chunked body too large", "/big-chunked", HttpFailure::TooLarge},
        {"stalled server", "/stall", HttpFailure::Timeout},
    };
    // Every failure, whatever its kind, must leave the body empty and give a non-empty error text.
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        const platform::HttpResponse response = client.get(request(c.path), {});
        EXPECT_EQ(response.failure, c.expected) << response.error;
        EXPECT_TRUE(response.body.empty());
        EXPECT_FALSE(response.error.empty());
    }
    EXPECT_EQ(client.get(request("/missing"), {}).error, "HTTP status 404");

    platform::HttpGet refused = request("/");
    // No server listens on unusedPort(), so the connection is refused and classified as
    // CannotConnect.
    refused.url = "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::unusedPort()) + "/feed";
    EXPECT_EQ(client.get(refused, {}).failure, HttpFailure::CannotConnect);
}

TEST_F(CurlAgainstLoopback, OtherSchemesAreRefusedWithoutAnyConnection) {
    // The list includes a URL with no scheme and an empty URL.
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/", "127.0.0.1/feed", ""}) {
        SCOPED_TRACE(url);
        platform::HttpGet get = request("/");
        get.url = url;
        EXPECT_EQ(client.get(get, {}).failure, HttpFailure::UnsupportedUrl);
    }
    // None of the refused URLs produced any request at the server.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(CurlAgainstLoopback, AStopRequestEndsAStalledTransfer) {
    LoopbackHttpServer::Reply stall;
    stall.stall = true;
    server.route("/stall", stall);
    platform::HttpGet get = request("/stall");
    get.totalTimeoutMs = 100'000;  // only the stop can end it within the test's time
    std::stop_source stop;
    std::thread stopper([&] {
        // Waits until the server has seen the request, so the stop arrives during the transfer
        // rather than before it starts.
        server.waitForRequest("/stall", 10'000);
        stop.request_stop();
    });
    const platform::HttpResponse response = client.get(get, stop.get_token());
    // Joined before the check so the thread does not outlive stop and server, which it uses by
    // reference.
    stopper.join();
    EXPECT_EQ(response.failure, HttpFailure::Cancelled);
}

}  // namespace
}  // namespace plimbo
