// How one download went, as the main thread needs it to finish the download:
// which message to show, whether the feed list was started afresh, whether
// the document was parsed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "feed/FeedVariant.h"
#include "xml/TwoPassParse.h"

namespace plimbo {

enum class FeedFailure {
    kNone,
    kTransport,  // the address could not be fetched ("URLが間違っているようです")
    kCancelled,  // the downloader was shut down meanwhile; nothing to tell the user
    kOther,      // anything else, memory included ("HTTP/XMLでエラー発生")
};

struct FeedDownloadReport {
    FeedVariant variant = FeedVariant::kStandard;
    std::string url;
    FeedFailure failure = FeedFailure::kNone;
    std::string errorText;  // for the log
    // The session opened, so the feed list was replaced by a new, empty one
    // (and then filled by the parse).
    bool feedReset = false;
    // The parse ran to its end (well formed or not).
    bool parsed = false;
    ParseOutcome outcome = ParseOutcome::kRejected;  // meaningful when parsed
    // The server answered 304 to a conditional request: nothing was parsed.
    bool notModified = false;
    // The answer's validators, for the next conditional request.
    std::string etag;
    std::string lastModified;
    // The channel's "ttl" in minutes, when the document gave a number.
    std::optional<std::int32_t> ttlMinutes;
    // No message box for a failure (already shown once for this address).
    bool quiet = false;
};

}  // namespace plimbo
