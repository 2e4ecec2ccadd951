// HttpClient on libcurl: one easy handle per request, driven through a multi
// handle so that a stop request wakes the transfer at once instead of at the
// next progress tick.
#pragma once

#include <stop_token>

#include "platform/HttpClient.h"

namespace plimbo::platform {

class CurlHttpClient final : public HttpClient {
  public:
    // Initialises libcurl for the process (construct it on the main thread
    // before any other thread uses curl). Because every transfer runs with
    // CURLOPT_NOSIGNAL, a SIGPIPE left at its default action is set to be
    // ignored, so a peer closing a TLS connection cannot end the process.
    CurlHttpClient();
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    // Whether the library initialised; when false every get() fails.
    bool usable() const { return initialised_; }

    HttpResponse get(const HttpGet& request, std::stop_token stop) override;

  private:
    bool initialised_ = false;
};

}  // namespace plimbo::platform
