/*
 * Performs one feed download into a FeedDocument that its own handler fills. open starts a session
 * and resets the feed. openUrl (or openFile) loads a body into response_, readAll copies it into
 * buffer_, parseFeed runs a two-pass parse, and close ends the session. Without a session, those
 * calls return 0. fetchFeed runs this sequence, turns every exception into a FeedDownloadReport
 * and reads no target. downloadFeed runs it on the calling thread and applies the result to the
 * targets.
 */
#include "feed/MyInternetClass.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <exception>
#include <utility>

#include "feed/FeedApply.h"
#include "feed/TransportError.h"
#include "platform/FileDescriptor.h"
#include "platform/WebAddress.h"
#include "xml/CodePageConversion.h"

namespace plimbo {
namespace {

constexpr std::size_t kPieceBytes = 255;

// Only web addresses are fetched: dropped text can be anything, and a
// file:// address must never read local files.
using platform::isWebAddress;

using platform::FileDescriptor;

[[noreturn]] void throwFileError(const std::string& path, const char* what) {
    throw TransportError(platform::HttpFailure::Failed, "cannot read \"" + path + "\": " + what);
}

std::string readWholeFile(const std::string& path, std::size_t limit) {
    // O_NONBLOCK keeps a FIFO from blocking the open; it is refused below.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    // errno is read right after the failed open, before any other call can change it.
    if (file.get() < 0) {
        throwFileError(path, std::strerror(errno));
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        throwFileError(path, "not a regular file");
    }
    std::string bytes;
    std::array<char, 64 * 1024> chunk{};
    while (true) {
        const ssize_t count = ::read(file.get(), chunk.data(), chunk.size());
        // A read interrupted by a signal is retried.
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            throwFileError(path, std::strerror(errno));
        }
        if (count == 0) {
            return bytes;
        }
        // bytes.size() never exceeds limit, so the subtraction cannot wrap. For example, with an 8
        // MiB limit, 10 bytes left and a 64 KiB chunk, the read fails.
        if (static_cast<std::size_t>(count) > limit - bytes.size()) {
            throwFileError(path, "larger than the response limit");
        }
        bytes.append(chunk.data(), static_cast<std::size_t>(count));
    }
}

}  // namespace

MyInternetClass::MyInternetClass(platform::HttpClient* http, FeedSettings settings)
    : http_(http), settings_(settings), handler_(document_, settings.keys, settings.diagnostics) {
    // These fallbacks cover settings_, which fetchFeed prints to and dumps with.
    if (settings_.diagnostics == nullptr) {
        settings_.diagnostics = stderr;
    }
    if (settings_.dumpOut == nullptr) {
        settings_.dumpOut = stdout;
    }
}

MyInternetClass::~MyInternetClass() = default;

// Returns 1 every time. Any earlier feed is replaced by a single empty head record.
int MyInternetClass::open(const std::string& agent) {
    session_ = agent;
    resetFeed();
    return 1;
}

int MyInternetClass::resetFeed() {
    document_.feed.reset();
    buffer_.clear();
    return 0;
}

int MyInternetClass::openUrl(const std::string& url, std::stop_token stop) {
    // Before open or after close, nothing is touched and 0 comes back.
    if (!session_) {
        return 0;
    }
    // Cleared before the request, so a throw below leaves no body from an earlier download.
    buffer_.clear();
    response_.reset();
    if (!isWebAddress(url)) {
        throw TransportError(platform::HttpFailure::UnsupportedUrl,
                             "only http and https addresses are fetched: \"" + url + "\"");
    }
    if (http_ == nullptr) {
        throw TransportError(platform::HttpFailure::Failed, "no HTTP client");
    }
    platform::HttpGet request;
    request.url = url;
    request.userAgent = *session_;
    request.connectTimeoutMs = settings_.connectTimeoutMs;
    request.totalTimeoutMs = settings_.totalTimeoutMs;
    request.maxBodyBytes = settings_.maxResponseBytes;
    request.maxRedirects = settings_.maxRedirects;
    // The validators count for this one request only.
    request.ifNoneMatch = std::exchange(ifNoneMatch_, {});
    request.ifModifiedSince = std::exchange(ifModifiedSince_, {});
    // Cleared before the request, so a failure reports no validators from an earlier answer.
    notModified_ = false;
    etag_.clear();
    lastModified_.clear();
    platform::HttpResponse answer = http_->get(request, std::move(stop));
    if (answer.failure == platform::HttpFailure::None &&
        answer.body.size() > settings_.maxResponseBytes) {
        // Whatever the client does, the limit holds here.
        answer.failure = platform::HttpFailure::TooLarge;
        answer.error =
            "response larger than " + std::to_string(settings_.maxResponseBytes) + " bytes";
    }
    if (answer.failure != platform::HttpFailure::None) {
        throw TransportError(answer.failure, answer.error);
    }
    etag_ = std::move(answer.etag);
    lastModified_ = std::move(answer.lastModified);
    // A 304 is a success here. fetchFeed checks this flag and skips reading and parsing.
    notModified_ = answer.status == 304;
    response_ = Response{std::move(answer.body), 0};
    return 1;
}

int MyInternetClass::openFile(const std::string& path) {
    if (!session_) {
        return 0;
    }
    buffer_.clear();
    response_.reset();
    response_ = Response{readWholeFile(path, settings_.maxResponseBytes), 0};
    return 1;
}

int MyInternetClass::readAll() {
    if (!session_ || !response_) {
        return 0;
    }
    const std::string& body = response_->body;
    // The UTF-16 check runs only before anything of this response has been read.
    if (response_->position == 0 && looksLikeUtf16Document(body)) {
        // Every other byte of UTF-16 text is NUL: the document goes whole.
        buffer_.append(body);
        response_->position = body.size();
        return 1;
    }
    while (true) {
        // Pieces are 255 bytes, so a 600-byte body goes as 255, 255 and 90 bytes. A NUL at offset
        // 10 of the second piece keeps only those 10 bytes, and reading goes on at the next piece.
        const std::size_t count = std::min(kPieceBytes, body.size() - response_->position);
        if (count == 0) {
            return 1;
        }
        const char* const piece = body.data() + response_->position;
        response_->position += count;
        // Each piece is appended as a C string: a NUL ends it.
        const void* const nul = std::memchr(piece, '\0', count);
        const std::size_t kept =
            nul == nullptr ? count
                           : static_cast<std::size_t>(static_cast<const char*>(nul) - piece);
        buffer_.append(piece, kept);
    }
}

int MyInternetClass::parseFeed() {
    lastOutcome_ = ParseOutcome::kRejected;
    // The outcome stays kRejected when nothing is parsed: an empty buffer, or a feed without a
    // head record.
    if (buffer_.empty() || document_.feed.empty()) {
        return 0;
    }
    TwoPassSettings parse;
    parse.formats = kFeedErrorFormats;
    parse.diagnostics = settings_.diagnostics;
    parse.limits = settings_.xml;
    // endDocument can rethrow an exception held during the parse. fetchFeed's handlers turn it
    // into a failure.
    handler_.beginDocument();
    lastOutcome_ = twoPassParse(buffer_, handler_, parse).outcome;
    handler_.endDocument();
    return 1;
}

// Consumed and cleared by the next openUrl only.
void MyInternetClass::setValidators(std::string etag, std::string lastModified) {
    ifNoneMatch_ = std::move(etag);
    ifModifiedSince_ = std::move(lastModified);
}

int MyInternetClass::close() {
    response_.reset();
    session_.reset();
    // Swapping with an empty string also frees the buffer's capacity.
    std::string().swap(buffer_);
    return 1;
}

const std::string* MyInternetClass::feedItemField(std::size_t n, std::size_t index) const {
    return document_.feed.field(n, index);
}

void MyInternetClass::dumpFeed(std::FILE* out) const {
    document_.feed.dump(out != nullptr ? out : stdout);
}

FeedDownloadReport MyInternetClass::fetchFeed(const std::string& url, FeedVariant variant,
                                              std::stop_token stop) {
    FeedDownloadReport report;
    report.variant = variant;
    report.url = url;
    // Cleared up front, so a failed or 304 download carries no joints, actions or ttl from an
    // earlier one.
    document_.joints.clear();
    document_.actions.clear();
    document_.ttlMinutes.reset();
    try {
        open(std::string(kAgent));
        // Set right after open, so it stays true when the transfer fails later: by then the feed
        // was already reset.
        report.feedReset = true;
        openUrl(url, std::move(stop));
        report.etag = etag_;
        report.lastModified = lastModified_;
        // A 304 leaves parsed false and the feed holding only its empty head record.
        if (notModified_) {
            report.notModified = true;
            close();
            return report;
        }
        readAll();
        parseFeed();
        report.parsed = true;
        report.outcome = lastOutcome_;
        report.ttlMinutes = document_.ttlMinutes;
        close();
    } catch (const TransportError& error) {
        // A cancelled transfer is told apart from other transport errors.
        report.failure = error.kind() == platform::HttpFailure::Cancelled ? FeedFailure::kCancelled
                                                                          : FeedFailure::kTransport;
        report.errorText = error.what();
    } catch (const std::exception& error) {
        report.failure = FeedFailure::kOther;
        report.errorText = error.what();
    } catch (...) {
        report.failure = FeedFailure::kOther;
        report.errorText = "unknown error";
    }
    // A second close after a successful one only resets what is already empty.
    if (report.failure != FeedFailure::kNone) {
        std::fprintf(settings_.diagnostics, "Feed download of \"%s\" failed: %s\n", url.c_str(),
                     report.errorText.c_str());
        close();
    }
    return report;
}

void MyInternetClass::downloadFeed(const std::string& url, FeedVariant variant,
                                   FeedTargets& targets) {
    // No stop token is passed, so this download cannot be cancelled; it runs to completion or
    // failure on the calling thread.
    startFromScene(document_, targets.model.sceneTree);
    const FeedDownloadReport report = fetchFeed(url, variant);
    applyFeedDownload(*this, report, nullptr, targets);
}

// Takes over a feed list and random-action timing built by another reader.
void MyInternetClass::adoptFeed(FeedList feed, RandomParams randomParams) {
    document_.feed = std::move(feed);
    handler_.setRandomParams(randomParams);
}

}  // namespace plimbo
