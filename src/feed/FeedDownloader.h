// Runs feed downloads off the main thread, one at a time, and applies their
// results on the main thread between frames. A download builds everything in
// a reader of its own (feed list, joints, actions, baked curves, timing); the
// main thread's structures, the feed list the action player reads included,
// change only inside poll().
#pragma once

#include <atomic>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

#include "feed/FeedDownloadReport.h"
#include "feed/FeedSettings.h"
#include "feed/FeedTargets.h"
#include "feed/FeedVariant.h"
#include "feed/MyInternetClass.h"
#include "feed/PreparedBinding.h"
#include "platform/HttpClient.h"

namespace plimbo {

class FeedDownloader {
  public:
    enum class RequestState { kStarted, kQueued };

    // All of `targets` and `http` must outlive the downloader. Main thread.
    FeedDownloader(FeedTargets targets, platform::HttpClient* http, FeedSettings settings = {});
    // Cancels a running transfer and waits for the thread; a queued request
    // and a result not yet applied are dropped.
    ~FeedDownloader();
    FeedDownloader(const FeedDownloader&) = delete;
    FeedDownloader& operator=(const FeedDownloader&) = delete;

    // Main thread. Starts a download of `url` now, or, while one is running
    // or being applied, queues it to start after that one; a newer request
    // replaces a queued one.
    RequestState request(std::string url, FeedVariant variant);

    // Main thread, between frames. Applies a finished download (message box
    // included, shown here) and then starts the queued request. Returns true
    // when a download was applied. Calls made while a result is being applied
    // (from inside the message box) do nothing.
    bool poll();

    // A download is running or queued.
    bool busy() const { return running_ || queued_.has_value(); }
    // A download has finished and waits for poll() to apply it.
    bool resultWaiting() const { return running_ && finished_.load(std::memory_order_acquire); }

  private:
    struct Job {
        std::string url;
        FeedVariant variant = FeedVariant::kStandard;
    };

    void start(Job job);

    FeedTargets targets_;
    // Owned by the worker thread while running_, by the main thread otherwise.
    MyInternetClass reader_;
    PreparedBinding binding_;
    FeedDownloadReport report_;

    std::optional<Job> queued_;
    bool running_ = false;
    bool applying_ = false;
    std::atomic<bool> finished_{false};
    // Last, so that it is stopped and joined before the members it uses go.
    std::jthread worker_;
};

}  // namespace plimbo
