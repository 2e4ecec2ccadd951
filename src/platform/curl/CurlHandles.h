// Owning handles for libcurl objects, so every exit path of a transfer frees
// what it made: easy handles, multi handles and header lists.
#pragma once

#include <curl/curl.h>

#include <memory>

namespace plimbo::platform {

struct CurlEasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct CurlMultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct CurlListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;
using CurlMulti = std::unique_ptr<CURLM, CurlMultiDeleter>;
using CurlList = std::unique_ptr<curl_slist, CurlListDeleter>;

// Keeps an easy handle attached to a multi handle for one scope; it must be
// detached before either is cleaned up.
class CurlAttachment {
  public:
    CurlAttachment(CURLM* multi, CURL* easy)
        : multi_(multi), easy_(easy), attached_(curl_multi_add_handle(multi, easy) == CURLM_OK) {}
    ~CurlAttachment() {
        if (attached_) {
            curl_multi_remove_handle(multi_, easy_);
        }
    }
    CurlAttachment(const CurlAttachment&) = delete;
    CurlAttachment& operator=(const CurlAttachment&) = delete;
    bool attached() const { return attached_; }

  private:
    CURLM* multi_;
    CURL* easy_;
    bool attached_;
};

}  // namespace plimbo::platform
