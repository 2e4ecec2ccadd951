/*
 * Implements the fake windows, the fake factory and the fixed-width metrics. The windows write
 * every call into a BalloonWindowState that the factory owns, and the factory resets that state
 * for each new pair and keeps the event sink. The metrics size text by its code-point count.
 */
#include "balloon_fakes/BalloonFakes.h"

#include "xml/CodePageConversion.h"

namespace plimbo::testing {

void FakeBalloonWindows::moveBody(int x, int y) {
    state_.bodyX = x;
    state_.bodyY = y;
}

void FakeBalloonWindows::setBodyGeometry(int x, int y, int width, int height) {
    state_.bodyX = x;
    state_.bodyY = y;
    state_.bodyWidth = width;
    state_.bodyHeight = height;
}

void FakeBalloonWindows::moveTail(int x, int y) {
    state_.tailX = x;
    state_.tailY = y;
}

void FakeBalloonWindows::paintTail(platform::BalloonTailSide side) {
    state_.tailSide = side;
    ++state_.tailPaints;
}

void FakeBalloonWindows::paintBody(const platform::BalloonPicture& picture) {
    state_.pictures.push_back(picture);
}

void FakeBalloonWindows::hideBoth() {
    state_.bodyShown = false;
    state_.tailShown = false;
}

std::unique_ptr<platform::BalloonWindows> FakeBalloonWindowFactory::createBalloonWindows(
    platform::WindowHandle* owner, platform::BalloonWindowEvents& windowEvents) {
    // lastOwner is recorded even on refusal; created, events and state change only when windows
    // are made.
    lastOwner = owner;
    if (refuse) {
        return nullptr;
    }
    ++created;
    events = &windowEvents;
    // Reset before the new windows bind to it, so each pair's record starts from the defaults.
    state = BalloonWindowState{};
    return std::make_unique<FakeBalloonWindows>(state);
}

platform::BalloonTextSize FixedWidthTextMetrics::measure(platform::BalloonFont font,
                                                         std::string_view utf8) const {
    measured.emplace_back(utf8);
    int codePoints = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t length = utf8SequenceLength(utf8.substr(i));
        // A length of 0 still advances one byte and counts it, so a malformed byte neither stalls
        // the loop nor goes uncounted.
        i += length == 0 ? 1 : length;
        ++codePoints;
    }
    const int height = font == platform::BalloonFont::Title ? kTitleHeight : kBodyHeight;
    return platform::BalloonTextSize{codePoints * kGlyphWidth, height};
}

}  // namespace plimbo::testing
