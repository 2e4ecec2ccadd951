// Runs feed downloads off the main thread, one at a time, and applies their
// results on the main thread between frames. The address last asked for
// with the standard variant is read again every refreshMinutes (or its
// "ttl"), with a conditional request, so the items stay fresh. A download builds everything in
// a reader of its own (feed list, joints, actions, baked curves, timing); the
// main thread's structures, the feed list the action player reads included,
// change only inside poll().
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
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

    // Main thread, once a frame, before poll(): the current time on a steady
    // millisecond clock that may wrap around. Starts a refresh of the address last asked for
    // with the standard variant when one is due and nothing else runs.
    // A refresh sends the validators of the last answer; a 304 changes
    // nothing, a new document replaces the feed in one hand-over, and a
    // failure keeps what was there, says so on the diagnostics stream and
    // shows no message box.
    void tick(std::uint32_t nowMs);
    // Main thread. Minutes between refreshes from the next download on, in
    // place of FeedSettings::refreshMinutes; 0: no refreshes.
    void setRefreshMinutes(std::uint32_t minutes) { refreshMinutes_ = minutes; }

    // The time from the end of the last download of the address to its
    // refresh, when one is planned.
    std::optional<std::uint32_t> refreshIntervalMs() const {
        return plannedFromMs_ ? std::optional(intervalMs_) : std::nullopt;
    }

    // A download is running or queued.
    bool busy() const { return running_ || queued_.has_value(); }
    // A download has finished and waits for poll() to apply it.
    bool resultWaiting() const { return running_ && finished_.load(std::memory_order_acquire); }

  private:
    struct Job {
        std::string url;
        FeedVariant variant = FeedVariant::kStandard;
        bool refresh = false;
    };
    struct Validators {
        std::string etag;
        std::string lastModified;
    };

    void start(Job job);
    // Applies (or, for a refresh that brought nothing new, keeps) the
    // finished download and plans the next refresh.
    void finish();

    FeedTargets targets_;
    // Owned by the worker thread while running_, by the main thread otherwise.
    MyInternetClass reader_;
    PreparedBinding binding_;
    FeedDownloadReport report_;

    std::optional<Job> queued_;
    Job current_;
    std::string refreshUrl_;
    std::optional<std::uint32_t> plannedFromMs_;
    std::uint32_t intervalMs_ = 0;
    std::uint32_t refreshMinutes_;
    std::uint32_t nowMs_ = 0;
    // The "ttl" of the last document read whole.
    std::optional<std::int32_t> ttlMinutes_;
    std::map<std::string, Validators> validators_;
    // Addresses whose failure was already shown in a message box.
    std::set<std::string> told_;
    bool running_ = false;
    bool applying_ = false;
    std::atomic<bool> finished_{false};
    // Last, so that it is stopped and joined before the members it uses go.
    std::jthread worker_;
};

}  // namespace plimbo
