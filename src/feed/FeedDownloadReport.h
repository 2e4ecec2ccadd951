// How one download went, as the main thread needs it to finish the download:
// which message to show, whether the feed list was started afresh, whether
// the document was parsed.
#pragma once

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
};

}  // namespace plimbo
