// The feed reader: downloads one address over HTTP into memory, parses it
// with the feed vocabulary into feed records, downloaded joints and
// downloaded actions, and keeps the feed list that the action player shows
// items from. A download builds everything inside this object; applying it
// to the model is a separate step (FeedApply), so the download can run on a
// worker thread while the main thread keeps animating (FeedDownloader).
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "feed/FeedDocument.h"
#include "feed/FeedDownloadReport.h"
#include "feed/FeedHandler.h"
#include "feed/FeedSettings.h"
#include "feed/FeedVariant.h"
#include "feed/RandomParams.h"
#include "platform/HttpClient.h"
#include "xml/TwoPassParse.h"

namespace plimbo {

struct FeedTargets;

class MyInternetClass {
  public:
    static constexpr std::string_view kAgent = "Plimbo 3D RSS Reader";

    // `http` may be null: then every address fails to open (local files
    // still do for the dump command).
    explicit MyInternetClass(platform::HttpClient* http = nullptr, FeedSettings settings = {});
    virtual ~MyInternetClass();
    MyInternetClass(const MyInternetClass&) = delete;
    MyInternetClass& operator=(const MyInternetClass&) = delete;

    // The steps of a download, in the order it calls them. The ones that can
    // fail on the way throw TransportError.

    // Opens a session with the user agent and starts a new feed (resetFeed).
    // Returns 1.
    int open(const std::string& agent);
    // Drops the feed list and starts it again with an empty head record,
    // empties the buffer. Returns 0.
    int resetFeed();
    // 0 when no session is open. Otherwise empties the buffer and fetches the
    // address: http and https only, anything else (file://, plain words) is
    // refused without being touched. Status 400 and above, more than the
    // response limit, timeouts: TransportError. Returns 1.
    int openUrl(const std::string& url, std::stop_token stop = {});
    // 0 when no session is open. Otherwise empties the buffer and takes a
    // regular file's bytes as the response (up to the response limit). A
    // missing, unreadable, special or over-large file: TransportError.
    // Returns 1.
    int openFile(const std::string& path);
    // 0 without session or response. Otherwise appends the response to the
    // buffer in pieces of up to 255 bytes; a NUL byte cuts off the rest of
    // its piece. A UTF-16 response (looksLikeUtf16Document) goes in whole.
    // Returns 1.
    int readAll();
    // 0 when the buffer is empty or there is no feed list. Otherwise parses
    // the buffer (twoPassParse with the feed handlers; both error lines
    // "Parse error at line %d:\n(%d)%s\n"); what came before a syntax error
    // is kept. Returns 1. An exception from inside the handlers (memory) is
    // rethrown after the parser is gone.
    int parseFeed();
    // Makes the next openUrl a conditional request with these validators of
    // an earlier answer (If-None-Match, If-Modified-Since); empty ones are
    // not sent.
    void setValidators(std::string etag, std::string lastModified);
    // The last openUrl got 304: there is no new document.
    bool notModified() const { return notModified_; }
    // Releases the response and the session and empties the buffer.
    // Returns 1.
    int close();

    // fields[index] of record n of the feed (0 is the channel); null when the
    // feed has fewer records or index is outside 0..6.
    const std::string* feedItemField(std::size_t n, std::size_t index) const;
    // Records from the head on, the channel included; 0 before any session.
    std::size_t feedRecordCount() const { return document_.feed.recordCount(); }
    const MyRSS* rssHead() const { return document_.feed.head(); }
    // The random-action timing of the last "animation-set" seen, by any
    // download; 0, 10, 5 before the first one.
    RandomParams randomParamsOf() const { return handler_.randomParams(); }
    // For each record from the head: "  TITLE: ", "  DESC:  ", "  LINK:  ",
    // "  DATE:  ", "  JOINT: " and "  ANIM: " lines (fields 1, 2, 3, 4, 6, 5),
    // then a dashed line.
    void dumpFeed(std::FILE* out = stdout) const;

    // The download part of a download, safe to run on a worker thread as
    // long as nothing else touches this object meanwhile: empties the
    // downloaded joints and actions, then open, openUrl, readAll, parseFeed,
    // close. A failing step skips the rest (the session is closed, the
    // failure logged) and is reported; nothing is shown and nothing outside
    // this object changes.
    FeedDownloadReport fetchFeed(const std::string& url, FeedVariant variant,
                                 std::stop_token stop = {});
    // The whole download on the calling thread (it blocks until the transfer
    // ends): fetchFeed, then applyFeedDownload to `targets` (whose feed is
    // normally this object). The program uses FeedDownloader instead, so the
    // character keeps moving.
    void downloadFeed(const std::string& url, FeedVariant variant, FeedTargets& targets);

    // What the last parse built, for the hand-over to the model.
    FeedDocument& document() { return document_; }
    const FeedDocument& document() const { return document_; }
    // Takes over a feed list and random-action timing built by another
    // reader (the worker's), so that this one's list is what the player reads.
    void adoptFeed(FeedList feed, RandomParams randomParams);

    const std::string& buffer() const { return buffer_; }
    // How the last parseFeed went; kRejected when it parsed nothing.
    ParseOutcome lastParseOutcome() const { return lastOutcome_; }
    bool sessionOpen() const { return session_.has_value(); }
    bool responseOpen() const { return response_.has_value(); }
    const FeedHandler& handler() const { return handler_; }
    const FeedSettings& settings() const { return settings_; }

  private:
    struct Response {
        std::string body;
        std::size_t position = 0;  // the next byte readAll takes
    };

    platform::HttpClient* http_;
    FeedSettings settings_;
    std::optional<std::string> session_;  // the session's user agent
    std::optional<Response> response_;
    std::string buffer_;
    FeedDocument document_;
    FeedHandler handler_;
    ParseOutcome lastOutcome_ = ParseOutcome::kRejected;
    std::string ifNoneMatch_;
    std::string ifModifiedSince_;
    std::string etag_;
    std::string lastModified_;
    bool notModified_ = false;
};

}  // namespace plimbo
