// The program's "--dump-feed ADDRESS": reads one feed or animation document
// the way a download does and prints what the character would get from it.
#pragma once

#include <cstdio>
#include <string>

#include "feed/FeedSettings.h"
#include "platform/HttpClient.h"

namespace plimbo {

// Exit statuses of runDumpFeed.
inline constexpr int kDumpFeedOk = 0;
inline constexpr int kDumpFeedNotRead = 1;    // the address could not be fetched or read
inline constexpr int kDumpFeedMalformed = 2;  // read, but the document did not parse whole

// ADDRESS is a path of an existing file (read from disk) or an http/https
// address (fetched with `http`; anything else is refused). Prints the feed
// dump and then the scene-tree dump of the downloaded joints to `out`, and
// errors to `errors` (parse error lines included). Nothing is applied to a
// model.
int runDumpFeed(const std::string& address, platform::HttpClient* http, std::FILE* out,
                std::FILE* errors, FeedSettings settings = {});

}  // namespace plimbo
