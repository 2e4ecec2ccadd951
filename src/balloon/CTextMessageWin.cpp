/*
 * Keeps one balloon message and drives its two platform windows through a cycle: show sets the
 * text, title, link and expiry (or pulls the next message of a running sequence), render lays out
 * the current page and, in paint mode, places, sizes and paints the windows and steps to the next
 * page, and the 500 ms window timer checks expiry and moves on. Pages, sizes and expiry live in
 * members these steps share. Window callbacks arrive through the private BalloonWindowEvents
 * overrides.
 */
#include "balloon/CTextMessageWin.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <utility>
#include <vector>

#include "balloon/BalloonLayout.h"
#include "balloon/BalloonPlacement.h"
#include "balloon/BalloonText.h"
#include "balloon/LinkPolicy.h"
#include "data/TokenCursor.h"
#include "platform/BalloonWindowFactory.h"
#include "platform/DebugLog.h"
#include "viewer/MonitorLayout.h"
#include "viewer/PlimboViewerIF.h"
#include "xml/MyXML.h"
#include "xml/XmlLookup.h"

namespace plimbo {
namespace {

// Expiry is compared by signed difference so that it survives the
// millisecond counter wrapping; durations therefore stay below 2^31 ms.
constexpr std::int64_t kLongestDisplayMs = std::numeric_limits<std::int32_t>::max();

// The sum is unsigned 32-bit and may wrap: with now 0xFFFFFF00 and 512 ms the expiry is 0x100, and
// hasExpired still sees 512 ms left because it compares the signed difference. Negative durations
// count as 0.
std::uint32_t expiryAfter(std::uint32_t now, std::int64_t durationMs) {
    const std::int64_t clamped = std::clamp<std::int64_t>(durationMs, 0, kLongestDisplayMs);
    return now + static_cast<std::uint32_t>(clamped);
}

}  // namespace

CTextMessageWin::CTextMessageWin(PlimboViewerIF& viewer, BalloonServices services)
    : viewer_(viewer), services_(services) {}

CTextMessageWin::~CTextMessageWin() {
    if (windows_ != nullptr) {
        destroyWindows();
    }
}

// The old windows are released before the factory makes new ones, which report their events to
// this object.
void CTextMessageWin::create(platform::WindowHandle* owner) {
    windows_.reset();
    windows_ = services_.windowFactory.createBalloonWindows(owner, *this);
    if (windows_ != nullptr) {
        windows_->hideBoth();
    }
}

void CTextMessageWin::show(std::optional<std::string_view> link,
                           std::optional<std::string_view> text, std::int32_t seconds,
                           std::optional<std::string_view> title) {
    // Each call forgets the previous message and its page positions, even when it ends up only
    // hiding the balloon.
    messageText_.clear();
    titleText_.clear();
    linkText_.clear();
    pageStart_ = 0;
    previousPageStart_ = 0;

    if (sequence_ != nullptr) {
        showSequenceMessage();
        return;
    }
    if (viewer_.isMenuOpen() || !text.has_value()) {
        hideWindows();
        return;
    }
    messageText_ = formatBalloonText(*text);
    if (title.has_value()) {
        titleText_ = *title;
    }
    if (link.has_value()) {
        linkText_ = *link;
    }
    if (seconds == 0) {
        seconds = kDefaultSeconds;
    }
    displayTime_ = seconds;
    // Seconds are widened before the multiply, so 3600 s gives 3600000 ms without overflow.
    expiresAt_ = expiryAfter(services_.clock.nowMs(), std::int64_t{seconds} * 1000);
    startTimer();
}

void CTextMessageWin::showSequenceMessage() {
    const auto& children = sequence_->children();
    // sequenceIndex_ is advanced before the child is used, so each child is taken once, even an
    // empty "random" slot that is skipped.
    while (sequenceIndex_ < children.size()) {
        const MyXML* message = children[sequenceIndex_].get();
        ++sequenceIndex_;
        if (message->name() == "random") {
            const auto& candidates = message->children();
            if (candidates.empty()) {
                continue;  // a slot with nothing to choose from says nothing
            }
            // The random value modulo the candidate count picks the child: 7 with three children
            // gives index 1.
            const auto pick = static_cast<std::size_t>(services_.random.next()) % candidates.size();
            message = candidates[pick].get();
        }
        // Sequence text is kept as it stands, without formatBalloonText, and has no title or link.
        messageText_ = message->text();
        const char* frames = attributeValue("frame", message);
        // Example: frame="30" gives 30 x 100 = 3000 ms.
        const std::int64_t durationMs =
            frames != nullptr ? std::int64_t{leadingInteger(frames)} * kSequenceFrameMs
                              : kDefaultSequenceMs;
        displayTime_ = static_cast<std::int32_t>(std::clamp<std::int64_t>(
            durationMs, std::numeric_limits<std::int32_t>::min(), kLongestDisplayMs));
        expiresAt_ = expiryAfter(services_.clock.nowMs(), durationMs);
        startTimer();
        return;
    }
    // No child left: the sequence ends, so later shows go back to free text.
    sequence_ = nullptr;
    hideWindows();
}

void CTextMessageWin::startSequence(const MyXML* sequence) {
    sequence_ = sequence;
    sequenceIndex_ = 0;
    // Already over, so that the next show takes the first message.
    expiresAt_ = services_.clock.nowMs() - 1;
}

bool CTextMessageWin::hasExpired() const {
    // Example: expiry 1000 and now 1001 give -1, expired; now 999 gives 1, not yet.
    return static_cast<std::int32_t>(expiresAt_ - services_.clock.nowMs()) < 0;
}

void CTextMessageWin::render(BalloonRender mode) {
    if (viewer_.isMenuOpen() || messageText_.empty()) {
        return;
    }
    const std::size_t pageLength = balloonPageLength(messageText_, pageStart_);
    if (pageLength == 0) {
        // No page left: show() with no arguments takes the next message of a sequence or hides the
        // balloon.
        show();
        return;
    }
    const bool paint = mode == BalloonRender::Paint;
    if (paint) {
        const WindowPosition& position = viewer_.windowPosition();
        // Placement uses the size from the previous render; the windows get this page's size
        // below, which is why the timer runs a Layout pass first.
        place(position.x, position.y);
        if (windows_ != nullptr) {
            windows_->setBodyGeometry(balloonX_, balloonY_, balloonWidth_, balloonHeight_);
            windows_->showTail();
            windows_->showBody();
        }
    }

    platform::BalloonPicture picture;
    // Layout mode passes no run list, so text is only measured and nothing is collected for
    // painting.
    std::vector<platform::BalloonTextRun>* runs = paint ? &picture.runs : nullptr;
    int titleBlock = 0;
    int titleWidth = 0;
    if (!titleText_.empty()) {
        const BalloonLayoutResult title =
            layoutBalloonLines(titleText_, titleText_.size(), 0, platform::BalloonFont::Title,
                               services_.textMetrics, runs);
        // Title runs start at y 0; the body starts titleBlock down, the title's height plus the
        // 10-pixel gap.
        titleBlock = title.endY + kTitleGap;
        titleWidth = title.widestLine;
    }
    const std::string_view page = std::string_view(messageText_).substr(pageStart_);
    const BalloonLayoutResult body = layoutBalloonLines(
        page, pageLength, titleBlock, platform::BalloonFont::Body, services_.textMetrics, runs);

    if (paint) {
        previousPageStart_ = pageStart_;
        // pageLength ends with the mark's backslash and the + 1 skips its "0": "ab\0cd" from 0
        // gives length 3 and next start 4, at "cd". After the last page the start lies past the
        // end.
        pageStart_ = pageStart_ + pageLength + 1;
    }
    // Example: a 100-wide title and a 140-wide longest body line give 156.
    balloonWidth_ = std::max(titleWidth, body.widestLine) + kSideMargins;
    // The title block counts twice: the body's end already lies below it.
    balloonHeight_ = body.endY + titleBlock + kBodyMargin;

    if (paint && windows_ != nullptr) {
        windows_->setBodyGeometry(balloonX_, balloonY_, balloonWidth_, balloonHeight_);
        picture.width = balloonWidth_;
        picture.height = balloonHeight_;
        windows_->paintBody(picture);
    }
}

void CTextMessageWin::place(int x, int y) {
    const DisplayGeometry& geometry = viewer_.displayGeometry();
    // Without the screen service, or when no monitor holds the window, the whole screen of the
    // viewer's geometry is the area.
    platform::ScreenRect area{0, 0, geometry.screenWidth, geometry.screenHeight};
    if (services_.screen != nullptr) {
        const std::vector<platform::Monitor> monitors = services_.screen->monitors();
        if (const platform::Monitor* home =
                monitorOf(monitors, {x, y, geometry.windowWidth, geometry.windowHeight})) {
            area = home->available;
        }
    }
    const BalloonPlacement placement =
        placeBalloon(x, y, balloonWidth_, balloonHeight_, geometry, area);
    onRightHalf_ = placement.onRightHalf;
    balloonX_ = placement.bodyX;
    balloonY_ = placement.bodyY;
    if (windows_ != nullptr) {
        windows_->moveBody(placement.bodyX, placement.bodyY);
        windows_->moveTail(placement.tailX, placement.tailY);
        windows_->paintTail(onRightHalf_ ? platform::BalloonTailSide::ToRight
                                         : platform::BalloonTailSide::ToLeft);
    }
}

void CTextMessageWin::reposition(int x, int y) {
    // Steps back to the page on show so that painting it again leaves the page position where it
    // was; place then moves the windows to (x, y) with the size just laid out.
    pageStart_ = previousPageStart_;
    render(BalloonRender::Paint);
    place(x, y);
}

bool CTextMessageWin::openLink() {
    if (linkText_.empty()) {
        return false;
    }
    const std::optional<std::string> url = openableLink(linkText_);
    if (!url.has_value()) {
        std::fprintf(stderr, "Balloon link not opened (only http and https links are): %s\n",
                     printableLink(linkText_).c_str());
        return false;
    }
    return services_.linkOpener.openLink(*url);
}

void CTextMessageWin::destroyWindows() {
    // Resetting the pointer destroys the windows; with the text cleared, render does nothing until
    // a new show.
    windows_.reset();
    messageText_.clear();
}

void CTextMessageWin::hideWindows() {
    if (windows_ != nullptr) {
        windows_->hideBoth();
    }
}

void CTextMessageWin::startTimer() {
    if (windows_ != nullptr) {
        windows_->restartTimer(kTimerPeriodMs);
    }
}

void CTextMessageWin::balloonPainted() {
    platform::debugLog("WM_PAINT\n");
}

void CTextMessageWin::balloonTimer() {
    // Not yet expired: the timer is restarted and checked again after 500 ms.
    if (!hasExpired()) {
        startTimer();
        return;
    }
    // Read before show(), which clears sequence_ when the sequence has no message left.
    const bool inSequence = sequence_ != nullptr;
    show();
    // The next message of a sequence is drawn at once; otherwise the balloon
    // would go on showing the previous one while its time runs.
    if (inSequence && sequence_ != nullptr) {
        render(BalloonRender::Layout);
        render(BalloonRender::Paint);
    }
}

void CTextMessageWin::balloonKey(const platform::BalloonKeyEvent& key) {
    if (key.kind == platform::BalloonKeyEvent::Kind::KeyDown) {
        platform::debugLog("POPUP側でキー受信\n");
    }
    if (keySink_) {
        keySink_(key);
    }
}

void CTextMessageWin::balloonDoubleClicked(platform::BalloonMouseButton button) {
    openLink();
    platform::debugLog(button == platform::BalloonMouseButton::Left ? "左だぶるくりっく\n"
                                                                    : "右だぶるくりっく\n");
}

}  // namespace plimbo
