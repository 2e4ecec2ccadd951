// The character's speech balloon: the text on show (code page 932), its
// page, size, place beside the character's window and expiry, and the
// message sequences of "message.xml" it plays one message after another.
// Main-thread only; the windows are made through the platform's factory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "balloon/BalloonServices.h"
#include "platform/BalloonKeyEvent.h"
#include "platform/BalloonWindowEvents.h"
#include "platform/BalloonWindows.h"

namespace plimbo {

class MyXML;
class PlimboViewerIF;

enum class BalloonRender {
    Layout,  // lay the current page out and take its size; nothing shows
    Paint,   // place, show and paint the current page, then step past it
};

class CTextMessageWin : private platform::BalloonWindowEvents {
  public:
    static constexpr std::uint32_t kTimerPeriodMs = 500;
    static constexpr std::int32_t kDefaultSeconds = 3600;      // for seconds 0
    static constexpr std::int32_t kSequenceFrameMs = 100;      // one "frame" of a message
    static constexpr std::int32_t kDefaultSequenceMs = 10000;  // message without "frame"
    static constexpr int kTitleGap = 10;                       // below the title block
    static constexpr int kBodyMargin = 8;                      // added below the text
    static constexpr int kSideMargins = 16;                    // added to the widest line

    // `viewer` gives the menu-open flag, the window position and the display
    // geometry; it must outlive the balloon, as must the services.
    CTextMessageWin(PlimboViewerIF& viewer, BalloonServices services);
    ~CTextMessageWin() override;
    CTextMessageWin(const CTextMessageWin&) = delete;
    CTextMessageWin& operator=(const CTextMessageWin&) = delete;

    // Makes the two windows (hidden) above `owner`, replacing any made before.
    void create(platform::WindowHandle* owner);

    // Sets up the next message, or ends the current one:
    // - while a sequence runs, the other arguments are ignored and its next
    //   message is taken (a "random" element gives one of its children), shown
    //   for its "frame" x 100 ms (10 s without "frame"); after the last one the
    //   sequence ends and the windows hide;
    // - with the menu open or no text, the windows hide;
    // - otherwise the text is formatted (formatBalloonText) and kept with the
    //   title and link for `seconds` (0: one hour).
    // All text is code page 932. Nothing is drawn until render.
    void show(std::optional<std::string_view> link = std::nullopt,
              std::optional<std::string_view> text = std::nullopt, std::int32_t seconds = 0,
              std::optional<std::string_view> title = std::nullopt);

    // Plays the children of `sequence` (a node of the caller's message tree,
    // which must outlive the sequence) from the first; the current message
    // counts as over, so the next show takes the first one.
    void startSequence(const MyXML* sequence);

    // Does nothing while the menu is open or there is no text; hides the
    // balloon (show with nothing) when no page is left.
    void render(BalloonRender mode);

    // Puts both windows beside a character window whose top left corner is at
    // (x, y), using the size of the last layout.
    void place(int x, int y);

    // The character's window moved to (x, y): shows the page on show again there.
    void reposition(int x, int y);

    // Opens the message's link when it is an http or https link; any other
    // link is refused with a line on stderr. False when nothing was opened.
    bool openLink();

    // Closes the windows and forgets the text (the main window is going away).
    void destroyWindows();

    // Where keys pressed on the balloon go: the main window's key handling.
    void setKeySink(std::function<void(const platform::BalloonKeyEvent&)> sink) {
        keySink_ = std::move(sink);
    }

    bool isSequenceRunning() const { return sequence_ != nullptr; }
    // The current message's time is up (its expiry is earlier than now).
    bool hasExpired() const;

    const std::string& messageText() const { return messageText_; }
    const std::string& titleText() const { return titleText_; }
    const std::string& linkText() const { return linkText_; }
    int balloonX() const { return balloonX_; }
    int balloonY() const { return balloonY_; }
    int balloonWidth() const { return balloonWidth_; }
    int balloonHeight() const { return balloonHeight_; }
    std::uint32_t expiresAt() const { return expiresAt_; }
    std::int32_t displayTime() const { return displayTime_; }
    std::size_t pageStart() const { return pageStart_; }
    std::size_t previousPageStart() const { return previousPageStart_; }
    std::size_t sequenceIndex() const { return sequenceIndex_; }
    const MyXML* sequence() const { return sequence_; }
    bool onRightHalf() const { return onRightHalf_; }
    bool hasWindows() const { return windows_ != nullptr; }

  private:
    void showSequenceMessage();
    void hideWindows();
    void startTimer();

    void balloonPainted() override;
    void balloonTimer() override;
    void balloonKey(const platform::BalloonKeyEvent& key) override;
    void balloonDoubleClicked(platform::BalloonMouseButton button) override;

    PlimboViewerIF& viewer_;
    BalloonServices services_;
    std::unique_ptr<platform::BalloonWindows> windows_;
    std::function<void(const platform::BalloonKeyEvent&)> keySink_;

    std::string messageText_;
    std::string titleText_;
    std::string linkText_;
    int balloonX_ = 0;
    int balloonY_ = 0;
    int balloonWidth_ = 0;
    int balloonHeight_ = 0;
    std::uint32_t expiresAt_ = 0;
    std::int32_t displayTime_ = 0;  // seconds for free text, ms in a sequence
    std::size_t pageStart_ = 0;
    std::size_t previousPageStart_ = 0;
    std::size_t sequenceIndex_ = 0;
    const MyXML* sequence_ = nullptr;
    bool onRightHalf_ = false;
};

}  // namespace plimbo
