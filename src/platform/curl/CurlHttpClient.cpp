/*
 * Fetches one http or https document with libcurl and turns the outcome into an HttpResponse.
 * get() checks the address, builds the no-cache and conditional request headers, and sets up one
 * easy handle whose write callback fills a BodySink and whose header callback fills the response.
 * It then drives that handle through a private multi handle, waiting at most kPollMs at a time so
 * that a stop request can wake it. Once the transfer ends it reads curl's result and the HTTP
 * status and sorts any failure into an HttpFailure with a readable text.
 */
#include "platform/curl/CurlHttpClient.h"

#include <signal.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/WebAddress.h"
#include "platform/curl/CurlHandles.h"

namespace plimbo::platform {
namespace {

// Redirects are followed only to these; a feed that redirects to file://
// must not read local files.
constexpr const char* kAllowedProtocols = "http,https";
// How long one wait for socket activity may last; a stop request or curl's
// own timers end it earlier.
constexpr int kPollMs = 1000;

// Collects the body into the response's string and refuses any chunk that would push it past
// limit; overflow tells a size refusal apart from other write errors.
struct BodySink {
    std::string& body;
    std::size_t limit;
    bool overflow = false;
};

std::size_t writeBody(char* data, std::size_t size, std::size_t count, void* user) {
    BodySink& sink = *static_cast<BodySink*>(user);
    const std::size_t bytes = size * count;
    // Written as a subtraction so no sum can overflow, and appends keep the body at or below
    // limit, so the subtraction does not wrap. With limit 100 and 90 bytes stored, a 20-byte chunk
    // fails because 20 > 10.
    if (bytes > sink.limit - sink.body.size()) {
        sink.overflow = true;
        return 0;  // any count but `bytes` makes curl end the transfer
    }
    sink.body.append(data, bytes);
    return bytes;
}

// Keeps the validators of the last answer: a redirect's headers come first
// and are forgotten when the next status line arrives.
std::size_t readHeader(char* data, std::size_t size, std::size_t count, void* user) {
    HttpResponse& response = *static_cast<HttpResponse*>(user);
    const std::size_t bytes = size * count;
    std::string_view line(data, bytes);
    // curl passes each header line with its line ending, which is stripped before matching.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.remove_suffix(1);
    }
    // A status line starts a new answer, such as the one after a redirect, so validators kept from
    // the previous answer are dropped.
    if (line.starts_with("HTTP/")) {
        response.etag.clear();
        response.lastModified.clear();
        return bytes;
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
        return bytes;
    }
    // Header names ignore case, so the name is folded to lower case before it is compared.
    std::string name(line.substr(0, colon));
    for (char& c : name) {
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    // Spaces and tabs are trimmed from both ends, and an ETag keeps its quotes as part of the
    // value.
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
        value.remove_prefix(1);
    }
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) {
        value.remove_suffix(1);
    }
    // A validator is short; anything longer is not worth sending back.
    constexpr std::size_t kMaxValidatorBytes = 1024;
    // An oversized validator is skipped, which leaves any earlier one from the same answer in
    // place.
    if (value.size() <= kMaxValidatorBytes) {
        if (name == "etag") {
            response.etag = value;
        } else if (name == "last-modified") {
            response.lastModified = value;
        }
    }
    // Returning the full count keeps curl going; every line is accepted, whether recognised or
    // not.
    return bytes;
}

// A header line is one line: CR or LF inside a validator would split it.
bool isSingleLine(const std::string& value) {
    return value.find_first_of("\r\n") == std::string::npos;
}

// Builds a response that carries only a failure kind and its text; callers add the status where it
// is known.
HttpResponse failure(HttpFailure kind, std::string text) {
    HttpResponse response;
    response.failure = kind;
    response.error = std::move(text);
    return response;
}

// Maps curl's result to the program's failure kinds. CURLE_HTTP_RETURNED_ERROR comes from
// CURLOPT_FAILONERROR, and CURLE_WRITE_ERROR counts as TooLarge only when writeBody refused the
// body for its size.
HttpFailure classify(CURLcode code, bool overflow) {
    switch (code) {
        case CURLE_HTTP_RETURNED_ERROR:
            return HttpFailure::HttpStatus;
        case CURLE_FILESIZE_EXCEEDED:
            return HttpFailure::TooLarge;
        case CURLE_WRITE_ERROR:
            return overflow ? HttpFailure::TooLarge : HttpFailure::Failed;
        case CURLE_OPERATION_TIMEDOUT:
            return HttpFailure::Timeout;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
            return HttpFailure::CannotConnect;
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
            return HttpFailure::UnsupportedUrl;
        default:
            return HttpFailure::Failed;
    }
}

// A request for 0 ms becomes 1 ms.
long clampedMs(std::uint32_t ms) {
    // 0 would mean "no limit" to curl.
    return static_cast<long>(std::max<std::uint32_t>(ms, 1));
}

}  // namespace

CurlHttpClient::CurlHttpClient() {
    // A failed initialisation is remembered rather than thrown, and every get() then fails at
    // once.
    initialised_ = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    struct sigaction current {};
    // Only a SIGPIPE action left at its default is replaced, so a handler or an ignore that the
    // program set stays as it is.
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGPIPE, &ignore, nullptr);
    }
}

// Cleanup runs only when the matching init succeeded, so the two calls stay paired.
CurlHttpClient::~CurlHttpClient() {
    if (initialised_) {
        curl_global_cleanup();
    }
}

HttpResponse CurlHttpClient::get(const HttpGet& request, std::stop_token stop) {
    if (!initialised_) {
        return failure(HttpFailure::Failed, "libcurl could not be initialised");
    }
    // The scheme is checked before curl sees the address, in addition to the protocol options set
    // below.
    if (!isWebAddress(request.url)) {
        return failure(HttpFailure::UnsupportedUrl,
                       "only http and https addresses are fetched: \"" + request.url + "\"");
    }
    // Declared before the handle that points at them, so they outlive it.
    HttpResponse response;
    // The sink writes straight into response.body, so the body ends up in the response that is
    // returned.
    BodySink sink{response.body, request.maxBodyBytes};
    std::array<char, CURL_ERROR_SIZE> errorText{};
    CurlList headers(curl_slist_append(nullptr, "Cache-Control: no-cache"));
    // curl_slist_append returns null on failure, and the list stays owned by headers either way,
    // so a null here means one of the two appends failed.
    curl_slist* const withPragma =
        headers ? curl_slist_append(headers.get(), "Pragma: no-cache") : nullptr;
    if (withPragma == nullptr) {
        return failure(HttpFailure::Failed, "out of memory for the request headers");
    }
    // A conditional header is sent only when its validator is present and holds no line break;
    // otherwise it is left out and the fetch is unconditional.
    if (!request.ifNoneMatch.empty() && isSingleLine(request.ifNoneMatch) &&
        curl_slist_append(headers.get(), ("If-None-Match: " + request.ifNoneMatch).c_str()) ==
            nullptr) {
        return failure(HttpFailure::Failed, "out of memory for the request headers");
    }
    if (!request.ifModifiedSince.empty() && isSingleLine(request.ifModifiedSince) &&
        curl_slist_append(headers.get(),
                          ("If-Modified-Since: " + request.ifModifiedSince).c_str()) == nullptr) {
        return failure(HttpFailure::Failed, "out of memory for the request headers");
    }
    const CurlEasy easy(curl_easy_init());
    if (!easy) {
        return failure(HttpFailure::Failed, "curl_easy_init failed");
    }
    CURL* const handle = easy.get();
    bool configured = true;
    // check folds every setopt result into configured, so a single test after all the options
    // catches any refusal.
    const auto check = [&configured](CURLcode code) {
        configured = configured && code == CURLE_OK;
    };
    check(curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText.data()));
    check(curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str()));
    check(curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, kAllowedProtocols));
    // Redirect targets are limited on their own, apart from the first address.
    check(curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols));
    check(curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L));
    check(curl_easy_setopt(handle, CURLOPT_USERAGENT, request.userAgent.c_str()));
    check(curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get()));
    check(curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L));
    // Going past maxRedirects ends the transfer with a curl error, which classify maps to Failed.
    check(curl_easy_setopt(handle, CURLOPT_MAXREDIRS, static_cast<long>(request.maxRedirects)));
    check(curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L));
    check(curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, clampedMs(request.connectTimeoutMs)));
    check(curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, clampedMs(request.totalTimeoutMs)));
    // Error pages are not documents: stop at the status line.
    check(curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L));
    // Refuses early when the server announces a longer body; the write
    // callback catches bodies without a length.
    check(curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE,
                           static_cast<curl_off_t>(request.maxBodyBytes)));
    check(curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, writeBody));
    check(curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink));
    check(curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, readHeader));
    // The header callback writes into response directly, so only the last answer's validators
    // remain.
    check(curl_easy_setopt(handle, CURLOPT_HEADERDATA, &response));
    if (!configured) {
        return failure(HttpFailure::Failed, "libcurl refused the transfer options");
    }

    // Each request gets its own multi handle, so curl_multi_wakeup can end this transfer's poll
    // and no other.
    const CurlMulti multi(curl_multi_init());
    if (!multi) {
        return failure(HttpFailure::Failed, "curl_multi_init failed");
    }
    // attachment is declared after multi and easy, so it is destroyed first and detaches the
    // handle before either is cleaned up, as CurlAttachment requires.
    const CurlAttachment attachment(multi.get(), handle);
    if (!attachment.attached()) {
        return failure(HttpFailure::Failed, "curl_multi_add_handle failed");
    }
    CURLM* const multiHandle = multi.get();
    // The callback runs at once if stop was already requested. Being declared after multi, it is
    // destroyed first, so no wakeup can reach a freed multi handle.
    const std::stop_callback wake(stop, [multiHandle] { curl_multi_wakeup(multiHandle); });

    int running = 1;
    while (true) {
        // perform advances the transfer without blocking and sets running to 0 once the single
        // transfer has finished, whether it succeeded or failed.
        CURLMcode step = curl_multi_perform(multiHandle, &running);
        if (step != CURLM_OK) {
            return failure(HttpFailure::Failed, curl_multi_strerror(step));
        }
        if (running == 0) {
            break;
        }
        // Stop is checked after each step, so a transfer woken by the stop callback returns
        // Cancelled, and its handles are freed on return.
        if (stop.stop_requested()) {
            return failure(HttpFailure::Cancelled, "download cancelled");
        }
        // Waits up to kPollMs for socket activity, curl's own timers or a wakeup, with no extra
        // descriptors of its own.
        step = curl_multi_poll(multiHandle, nullptr, 0, kPollMs, nullptr);
        if (step != CURLM_OK) {
            return failure(HttpFailure::Failed, curl_multi_strerror(step));
        }
    }

    // Stays CURLE_FAILED_INIT when no done message for this handle turns up.
    CURLcode result = CURLE_FAILED_INIT;
    int queued = 0;
    // Every queued message is drained, and only the DONE message for this easy handle sets result.
    while (const CURLMsg* message = curl_multi_info_read(multiHandle, &queued)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == handle) {
            result = message->data.result;
        }
    }
    long status = 0;
    // The status stays 0 when no answer arrived, as after a failed connection.
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    response.status = status;
    // Success needs both a clean curl result and a status below 400, so a 304 answer to a
    // conditional request is returned here as success.
    if (result == CURLE_OK && status < 400) {
        return response;
    }
    // A clean result with a status of 400 or more counts as HttpStatus; any curl error goes
    // through classify.
    const HttpFailure kind =
        result == CURLE_OK ? HttpFailure::HttpStatus : classify(result, sink.overflow);
    std::string text;
    if (kind == HttpFailure::HttpStatus) {
        text = "HTTP status " + std::to_string(status);
    } else if (kind == HttpFailure::TooLarge) {
        // With maxBodyBytes 1048576 the text reads "response larger than 1048576 bytes".
        text = "response larger than " + std::to_string(request.maxBodyBytes) + " bytes";
    } else {
        text = curl_easy_strerror(result);
        // errorText starts zeroed, so its detail is appended only when curl wrote one.
        if (errorText[0] != '\0') {
            text += ": ";
            text += errorText.data();
        }
    }
    HttpResponse failed = failure(kind, std::move(text));
    // The status is kept on failures too, so a caller sees the code, such as 404, next to
    // HttpStatus.
    failed.status = status;
    return failed;
}

}  // namespace plimbo::platform
