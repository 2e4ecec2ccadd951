// Shared pieces of the feed tests: a scripted HTTP client, a captured output
// stream, the viewer structures a download is applied to, and text encoding
// for building Shift_JIS and EUC-JP documents.
#pragma once

#include <iconv.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <vector>

#include "animation/AnimationManager.h"
#include "feed/FeedSettings.h"
#include "feed/FeedTargets.h"
#include "feed/MyInternetClass.h"
#include "platform/HttpClient.h"
#include "scene/CharacterModel.h"
#include "support/FakePlatform.h"
#include "viewer/ViewControl.h"

namespace plimbo::testing {

// Answers from a table by URL; unknown URLs fail with CannotConnect. With
// `gate` closed, get() waits until the test opens it or the stop token fires.
class FakeHttpClient final : public platform::HttpClient {
  public:
    platform::HttpResponse get(const platform::HttpGet& request, std::stop_token stop) override {
        std::unique_lock lock(mutex_);
        requests_.push_back(request);
        changed_.notify_all();
        std::condition_variable_any& wait = gateChanged_;
        wait.wait(lock, stop, [this] { return open_; });
        if (stop.stop_requested()) {
            return failure(platform::HttpFailure::Cancelled, "cancelled");
        }
        if (throwText_ != "") {
            throw std::runtime_error(throwText_);
        }
        const auto found = replies_.find(request.url);
        if (found == replies_.end()) {
            return failure(platform::HttpFailure::CannotConnect, "connection refused");
        }
        return found->second;
    }

    void reply(const std::string& url, std::string body) {
        const std::lock_guard lock(mutex_);
        platform::HttpResponse response;
        response.status = 200;
        response.body = std::move(body);
        replies_[url] = std::move(response);
    }
    void fail(const std::string& url, platform::HttpFailure kind, std::string text) {
        const std::lock_guard lock(mutex_);
        replies_[url] = failure(kind, std::move(text));
    }
    void throwOnGet(std::string text) {
        const std::lock_guard lock(mutex_);
        throwText_ = std::move(text);
    }
    void setGate(bool open) {
        {
            const std::lock_guard lock(mutex_);
            open_ = open;
        }
        gateChanged_.notify_all();
    }
    // Waits until `count` requests arrived.
    void waitForRequests(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return requests_.size() >= count; });
    }
    std::vector<platform::HttpGet> requests() const {
        const std::lock_guard lock(mutex_);
        return requests_;
    }

  private:
    static platform::HttpResponse failure(platform::HttpFailure kind, std::string text) {
        platform::HttpResponse response;
        response.failure = kind;
        response.error = std::move(text);
        return response;
    }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::condition_variable_any gateChanged_;
    std::map<std::string, platform::HttpResponse> replies_;
    std::vector<platform::HttpGet> requests_;
    std::string throwText_;
    bool open_ = true;
};

// A FILE* that collects what is written to it.
class CapturedStream {
  public:
    CapturedStream() : file_(open_memstream(&data_, &size_)) {}
    ~CapturedStream() {
        std::fclose(file_);
        std::free(data_);
    }
    CapturedStream(const CapturedStream&) = delete;
    CapturedStream& operator=(const CapturedStream&) = delete;

    std::FILE* file() const { return file_; }
    std::string text() const {
        std::fflush(file_);
        return std::string(data_, size_);
    }

  private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* file_;
};

// The viewer's structures a download lands in: a model with the joints
// "hip" and "arm" (each with a translateX curve at 50), the view's frame
// range, an action table, message boxes, and the feed reader the player reads.
struct FeedWorld {
    explicit FeedWorld(platform::HttpClient* http = nullptr)
        : feed(http, settings()), targets{feed, model, view, animation, messageBox} {
        for (const char* name : {"hip", "arm"}) {
            auto joint = std::make_unique<JOINT>(name);
            joint->translateX = std::make_unique<ANIM>(1);
            joint->translateX->keyValues[0] = 50.0;
            model.addJoint(std::move(joint));
        }
        view.startFrame = 1;
        view.endFrame = 300;
    }

    // Quiet streams and short timeouts for the tests.
    FeedSettings settings() {
        FeedSettings result;
        result.connectTimeoutMs = 2000;
        result.totalTimeoutMs = 1000;
        result.diagnostics = diagnostics.file();
        result.dumpOut = dump.file();
        return result;
    }

    std::vector<std::string> messages() const {
        std::vector<std::string> texts;
        for (const auto& shown : messageBox.shown) {
            texts.push_back(shown.text);
        }
        return texts;
    }

    std::string title(std::size_t record) const {
        const std::string* field = feed.feedItemField(record, 1);
        return field != nullptr ? *field : "<none>";
    }

    CapturedStream diagnostics;
    CapturedStream dump;
    CharacterModel model;
    ViewControl view;
    AnimationManager animation;
    FakeMessageBox messageBox;
    MyInternetClass feed;
    FeedTargets targets;
};

// `utf8` converted to `encoding` with iconv (for building test documents).
inline std::string encodeAs(const std::string& utf8, const char* encoding) {
    iconv_t converter = iconv_open(encoding, "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        throw std::runtime_error("iconv cannot convert to the test encoding");
    }
    std::string in = utf8;
    std::string out(in.size() * 4 + 16, '\0');
    char* inPointer = in.data();
    std::size_t inLeft = in.size();
    char* outPointer = out.data();
    std::size_t outLeft = out.size();
    const std::size_t result = iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft);
    iconv_close(converter);
    if (result == static_cast<std::size_t>(-1)) {
        throw std::runtime_error("test text not convertible");
    }
    out.resize(out.size() - outLeft);
    return out;
}

}  // namespace plimbo::testing
