// One HTTP GET into memory, as the feed downloader needs it: bounded in time
// and size, redirects only to http and https, and every failure reported as
// a category plus a text for the log. The curl backend implements it; tests
// plug in fakes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stop_token>
#include <string>

namespace plimbo::platform {

struct HttpGet {
    std::string url;  // http:// or https:// only; anything else is refused
    std::string userAgent;
    std::uint32_t connectTimeoutMs = 10'000;
    std::uint32_t totalTimeoutMs = 30'000;
    // A body longer than this is cut off and the request fails with TooLarge.
    std::size_t maxBodyBytes = std::size_t{8} << 20;
    int maxRedirects = 5;
    // Validators of an earlier answer from the same address, sent as
    // If-None-Match and If-Modified-Since when not empty: a server whose
    // document has not changed answers 304 with no body.
    std::string ifNoneMatch;
    std::string ifModifiedSince;
};

enum class HttpFailure {
    None,
    UnsupportedUrl,  // not http or https (also a redirect to another scheme), or malformed
    CannotConnect,   // name resolution or connection failed (refused, unreachable)
    Timeout,         // the connect or the total time limit ran out
    TooLarge,        // the body exceeded maxBodyBytes
    HttpStatus,      // the server answered with status 400 or above; the body is not kept
    Cancelled,       // the stop token was triggered
    Failed,          // any other transfer error
};

struct HttpResponse {
    HttpFailure failure = HttpFailure::None;
    long status = 0;    // the final HTTP status, 0 when none arrived; 304: not modified
    std::string body;   // complete only when failure is None; empty for 304
    std::string error;  // what went wrong, for the log; empty on success
    // The final answer's ETag and Last-Modified headers, as sent; empty when
    // absent.
    std::string etag;
    std::string lastModified;
};

// get() may be called from any thread, and from several at once. It returns
// soon after `stop` is triggered, with failure Cancelled.
class HttpClient {
  public:
    virtual ~HttpClient() = default;
    virtual HttpResponse get(const HttpGet& request, std::stop_token stop) = 0;
};

}  // namespace plimbo::platform
