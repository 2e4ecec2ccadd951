#include "feed/FeedDownloader.h"

#include <cstdio>
#include <exception>
#include <system_error>
#include <utility>
#include <vector>

#include "feed/FeedApply.h"

namespace plimbo {
namespace {

// Clears a flag when the scope ends, also by an exception.
class ScopedFlag {
  public:
    explicit ScopedFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~ScopedFlag() { flag_ = false; }
    ScopedFlag(const ScopedFlag&) = delete;
    ScopedFlag& operator=(const ScopedFlag&) = delete;

  private:
    bool& flag_;
};

}  // namespace

FeedDownloader::FeedDownloader(FeedTargets targets, platform::HttpClient* http,
                               FeedSettings settings)
    : targets_(targets), reader_(http, settings) {}

FeedDownloader::~FeedDownloader() {
    if (worker_.joinable()) {
        worker_.request_stop();
        worker_.join();
    }
}

FeedDownloader::RequestState FeedDownloader::request(std::string url, FeedVariant variant) {
    Job job{std::move(url), variant};
    if (running_ || applying_) {
        queued_ = std::move(job);
        return RequestState::kQueued;
    }
    start(std::move(job));
    return RequestState::kStarted;
}

void FeedDownloader::start(Job job) {
    // Taken here, on the main thread: the worker never looks at the model.
    PreparedBinding::Snapshot snapshot = PreparedBinding::snapshotOf(targets_.model, targets_.view);
    startFromScene(reader_.document(), targets_.model.sceneTree);
    finished_.store(false, std::memory_order_relaxed);
    running_ = true;
    try {
        worker_ = std::jthread([this, job = std::move(job),
                                snapshot = std::move(snapshot)](std::stop_token stop) mutable {
            report_ = reader_.fetchFeed(job.url, job.variant, stop);
            std::vector<const JointNode*> joints;
            for (const auto& joint : reader_.document().joints) {
                joints.push_back(joint.get());
            }
            if (!joints.empty()) {
                binding_.prepare(std::move(snapshot), joints, reader_.document().sceneEnd, stop);
            }
            finished_.store(true, std::memory_order_release);
        });
    } catch (const std::system_error& error) {
        // No thread: report the download as failed, to be applied by poll().
        std::fprintf(reader_.settings().diagnostics, "Feed download thread not started: %s\n",
                     error.what());
        report_ = FeedDownloadReport{};
        report_.variant = job.variant;
        report_.failure = FeedFailure::kOther;
        report_.errorText = error.what();
        finished_.store(true, std::memory_order_release);
    }
}

bool FeedDownloader::poll() {
    if (applying_) {
        return false;
    }
    bool applied = false;
    if (running_ && finished_.load(std::memory_order_acquire)) {
        if (worker_.joinable()) {
            worker_.join();
        }
        running_ = false;
        const ScopedFlag applying(applying_);
        try {
            applyFeedDownload(reader_, report_, &binding_, targets_);
        } catch (const std::exception& error) {
            // Out of memory while applying: what was applied stays, the rest
            // of this download is dropped.
            std::fprintf(reader_.settings().diagnostics, "Feed download not applied: %s\n",
                         error.what());
        }
        applied = true;
    }
    if (!running_ && queued_.has_value()) {
        Job next = std::move(*queued_);
        queued_.reset();
        start(std::move(next));
    }
    return applied;
}

}  // namespace plimbo
