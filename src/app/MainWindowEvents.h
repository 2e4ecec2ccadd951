// The character window's event handling: a left drag anywhere moves the
// window (unless a joint is being edited, then it bends the joint), two
// quick left presses pick a body part's joint for editing while the
// animation is stopped, a right press plays the clicked part's action and a
// right drag turns the character, Ctrl + right click opens the developer
// menu, and the keys pause, step and rewind the animation or quit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/DroppedFileLoader.h"
#include "app/MainWindowHost.h"
#include "app/MainWindowState.h"
#include "platform/BalloonKeyEvent.h"
#include "platform/Clock.h"
#include "platform/MainWindow.h"
#include "platform/MainWindowListener.h"

namespace plimbo {

// Where a left press goes: to the window's own handling, or into a move of
// the whole window.
enum class LeftPressTarget { Client, Move };

class MainWindowEvents final : public platform::MainWindowListener {
  public:
    // The right drag turns the pitch within these degrees (one pixel, one degree).
    static constexpr float kPitchLimit = 45.0f;
    // Used while no window is attached.
    static constexpr std::uint32_t kDefaultDoubleClickMs = 500;

    // `inputClock` times the presses (monotonic milliseconds). Everything
    // referenced must outlive this object.
    MainWindowEvents(MainWindowState state, MainWindowHost& host, DroppedFileLoader& files,
                     const platform::Clock& inputClock);

    // The window whose events these are, or null between two windows. It
    // gives the double-click time and takes the capture and move requests.
    void attach(platform::MainWindow* window) { window_ = window; }

    // The hit test of a left press at `event` (screen position and key
    // state). Two presses within the double-click time make a pick request
    // (pickMode 2) that is rendered at once; a third quick press does not
    // count as another double click. A press reaches the client while a
    // joint is being edited, or when the pick has just selected one.
    LeftPressTarget hitTestLeftPress(const platform::MouseEvent& event);

    // A key pressed while the balloon had the keyboard counts as our own.
    void balloonKey(const platform::BalloonKeyEvent& key);

    // Time stamp of the last press that began a window move.
    std::uint32_t lastClickTime() const { return lastClickTime_; }

    void mousePressed(platform::MouseButton button, platform::ClickKind kind,
                      const platform::MouseEvent& event) override;
    void mouseReleased(platform::MouseButton button, const platform::MouseEvent& event) override;
    void mouseMoved(const platform::MouseEvent& event) override;
    void mouseLeft() override;
    void captureLost() override;
    void keyPressed(int virtualKey) override;
    void characterTyped(char32_t character) override;
    void windowMoved(int x, int y) override;
    void exposed() override;
    void filesDropped(const std::vector<std::string>& paths) override;
    void textDropped(const std::string& utf8) override;
    void windowDestroyed() override;

  private:
    void leftButtonDown(const platform::MouseEvent& event);
    void leftButtonDoubleClick(const platform::MouseEvent& event);
    void rightButtonDown(const platform::MouseEvent& event);
    void stepFrame(double delta);
    void capture();
    void releaseCapture();
    std::uint32_t doubleClickTime() const;

    MainWindowState state_;
    MainWindowHost& host_;
    DroppedFileLoader& files_;
    const platform::Clock& clock_;
    platform::MainWindow* window_ = nullptr;
    std::uint32_t lastClickTime_ = 0;
    bool hasClicked_ = false;
};

}  // namespace plimbo
