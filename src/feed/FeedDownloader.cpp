/*
 * Runs one feed download at a time on a worker thread and applies the result on the main thread.
 * request starts a job or, while one runs or is applied, queues it; poll joins a finished worker,
 * applies it through finish, then starts the queued job; tick starts a conditional refresh of the
 * last standard address once its interval has passed. The worker writes report_ and binding_
 * before a release store to finished_, which poll reads with acquire.
 */
#include "feed/FeedDownloader.h"

#include <algorithm>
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
    // Keeps applying_ true throughout finish, even if it throws: request then queues, and tick and
    // poll return at once.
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
    : targets_(targets), reader_(http, settings), refreshMinutes_(settings.refreshMinutes) {}

// Asks the worker to stop through its stop token and waits, so it cannot touch members after they
// are destroyed.
FeedDownloader::~FeedDownloader() {
    if (worker_.joinable()) {
        worker_.request_stop();
        worker_.join();
    }
}

namespace {

// The time between refreshes: the setting, or the feed's own time to live
// when that is longer, at most 24 days so the wrapping clock can measure it;
// 0 means none.
std::uint32_t intervalMsOf(std::uint32_t settingMinutes, std::optional<std::int32_t> ttl) {
    // A setting of 0 turns refreshes off whatever the ttl. Example: setting 15 with ttl 60 gives
    // 60 minutes, 3,600,000 ms; a ttl of 50,000 is capped at 34,560 minutes, 2,073,600,000 ms,
    // below 2^31.
    if (settingMinutes == 0) {
        return 0;
    }
    std::uint64_t minutes = settingMinutes;
    if (ttl && *ttl > 0) {
        minutes = std::max<std::uint64_t>(minutes, static_cast<std::uint64_t>(*ttl));
    }
    constexpr std::uint64_t kMaxMinutes = 24 * 24 * 60;
    return static_cast<std::uint32_t>(std::min(minutes, kMaxMinutes) * 60'000);
}

}  // namespace

FeedDownloader::RequestState FeedDownloader::request(std::string url, FeedVariant variant) {
    if (variant == FeedVariant::kStandard) {
        refreshUrl_ = url;
        plannedFromMs_.reset();  // planned again when this download ends
    }
    Job job{std::move(url), variant};
    // A request while busy replaces any job already queued; only the newest waits.
    if (running_ || applying_) {
        queued_ = std::move(job);
        return RequestState::kQueued;
    }
    start(std::move(job));
    return RequestState::kStarted;
}

void FeedDownloader::tick(std::uint32_t nowMs) {
    nowMs_ = nowMs;
    // The subtraction wraps modulo 2^32, so elapsed time stays right across a wrap of the clock.
    // Example: planned at 4,294,967,000 and now 704 gives 1000.
    if (refreshUrl_.empty() || !plannedFromMs_ || busy() || applying_ ||
        static_cast<std::uint32_t>(nowMs - *plannedFromMs_) < intervalMs_) {
        return;
    }
    plannedFromMs_.reset();
    start(Job{refreshUrl_, FeedVariant::kStandard, true});
}

void FeedDownloader::start(Job job) {
    current_ = job;
    if (job.refresh) {
        const auto known = validators_.find(job.url);
        if (known != validators_.end()) {
            reader_.setValidators(known->second.etag, known->second.lastModified);
        }
    }
    // Taken here, on the main thread: the worker never looks at the model.
    PreparedBinding::Snapshot snapshot = PreparedBinding::snapshotOf(targets_.model, targets_.view);
    // The frame range is reset from the model here, since the worker must not read the model.
    startFromScene(reader_.document(), targets_.model.sceneTree);
    finished_.store(false, std::memory_order_relaxed);
    running_ = true;
    try {
        // The job and snapshot move into the thread; binding_ is prepared only when joints
        // arrived, with the stop token so shutdown can end it.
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
        // With no thread, finished_ is set while running_ stays true, so poll still applies this
        // failure.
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
        finish();
        applied = true;
    }
    // The queued job starts only after the previous one is applied, so downloads apply in request
    // order.
    if (!running_ && queued_.has_value()) {
        Job next = std::move(*queued_);
        queued_.reset();
        start(std::move(next));
    }
    return applied;
}

void FeedDownloader::finish() {
    std::FILE* const log = reader_.settings().diagnostics;
    const std::string& url = current_.url;
    // A cancelled download changes nothing and leaves the refresh unplanned.
    if (report_.failure == FeedFailure::kCancelled) {
        return;
    }
    if (report_.failure == FeedFailure::kNone &&
        (!report_.etag.empty() || !report_.lastModified.empty())) {
        validators_[url] = Validators{report_.etag, report_.lastModified};
    }
    const bool readWhole =
        report_.failure == FeedFailure::kNone && (report_.outcome == ParseOutcome::kFirstPass ||
                                                  report_.outcome == ParseOutcome::kSecondPass);
    // A refresh answered 304, or one that failed, keeps what is shown; the log gives
    // feedRecordCount minus one as the item count.
    const bool keep = current_.refresh && (report_.notModified || !readWhole);
    if (current_.refresh && !report_.notModified && !readWhole) {
        const std::size_t items = targets_.feed.feedRecordCount();
        std::fprintf(log,
                     "Feed refresh of \"%s\" failed (%s); keeping the %zu items shown before\n",
                     url.c_str(),
                     report_.failure != FeedFailure::kNone ? report_.errorText.c_str()
                                                           : "the document is not well formed",
                     items > 0 ? items - 1 : 0);
    }
    if (!keep) {
        const bool failed = report_.failure != FeedFailure::kNone;
        // A failure at an address already told once shows no second message box.
        report_.quiet = failed && told_.contains(url);
        try {
            applyFeedDownload(reader_, report_, &binding_, targets_);
        } catch (const std::exception& error) {
            // Out of memory while applying: what was applied stays, the rest
            // of this download is dropped.
            std::fprintf(log, "Feed download not applied: %s\n", error.what());
        }
        if (failed) {
            told_.insert(url);
        }
    }
    binding_.clear();
    // The ttl changes only on a whole read, so a failed or unchanged refresh keeps the previous
    // one.
    if (readWhole) {
        ttlMinutes_ = report_.ttlMinutes;
    }
    // Only standard downloads of the refresh address plan the next refresh, timed from the last
    // tick.
    if (url == refreshUrl_ && current_.variant == FeedVariant::kStandard) {
        intervalMs_ = intervalMsOf(refreshMinutes_, ttlMinutes_);
        if (intervalMs_ > 0) {
            plannedFromMs_ = nowMs_;
        }
    }
}

}  // namespace plimbo
