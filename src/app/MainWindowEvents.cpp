#include "app/MainWindowEvents.h"

#include <cmath>

#include "animation/AnimationManager.h"
#include "animation/Skeleton.h"
#include "app/FileDrop.h"
#include "platform/DebugLog.h"
#include "scene/CharacterModel.h"
#include "sound/SoundBank.h"

namespace plimbo {
namespace {

using platform::ClickKind;
using platform::MouseButton;
using platform::MouseEvent;

constexpr std::uint32_t kDragButtons =
    platform::kMkLButton | platform::kMkRButton | platform::kMkMButton;

}  // namespace

MainWindowEvents::MainWindowEvents(MainWindowState state, MainWindowHost& host,
                                   DroppedFileLoader& files, const platform::Clock& inputClock)
    : state_(state), host_(host), files_(files), clock_(inputClock) {}

std::uint32_t MainWindowEvents::doubleClickTime() const {
    return window_ != nullptr ? window_->doubleClickTimeMs() : kDefaultDoubleClickMs;
}

void MainWindowEvents::capture() {
    if (window_ != nullptr) {
        window_->captureMouse();
    }
}

void MainWindowEvents::releaseCapture() {
    if (window_ != nullptr) {
        window_->releaseMouse();
    }
}

LeftPressTarget MainWindowEvents::hitTestLeftPress(const MouseEvent& event) {
    const std::uint32_t now = clock_.nowMs();
    ViewControl& view = state_.view;
    if (view.dragState != 0 || (event.keyState & platform::kMkLButton) == 0) {
        return LeftPressTarget::Client;
    }
    std::uint32_t stamp = now;
    const std::uint32_t doubleClickMs = doubleClickTime();
    // Signed difference of wrapping stamps. A difference below 0 only comes
    // from a stamp half the clock's range old (or none at all yet), which
    // must not pass for a quick second press.
    const auto sinceLast = static_cast<std::int32_t>(now - lastClickTime_);
    if (hasClicked_ && sinceLast >= 0 && static_cast<std::uint32_t>(sinceLast) < doubleClickMs) {
        // The position is taken in 16 bits like the packed message position.
        MouseState& mouse = state_.mouse;
        mouse.x = static_cast<std::int16_t>(static_cast<std::uint16_t>(event.screen.x) -
                                            static_cast<std::uint16_t>(state_.windowPosition.x));
        mouse.y = static_cast<std::int16_t>(static_cast<std::uint16_t>(event.screen.y) -
                                            static_cast<std::uint16_t>(state_.windowPosition.y));
        mouse.buttonMessage = TrackedButton::Left;
        mouse.refresh = true;
        view.pickMode = 2;
        // Moved back by the double-click time so that a third quick press is
        // not a second double click.
        stamp = lastClickTime_ - doubleClickMs;
        host_.renderNow();
    }
    if (view.dragState > 0) {
        return LeftPressTarget::Client;
    }
    lastClickTime_ = stamp;
    hasClicked_ = true;
    return LeftPressTarget::Move;
}

void MainWindowEvents::mousePressed(MouseButton button, ClickKind kind, const MouseEvent& event) {
    switch (button) {
        case MouseButton::Left:
            if (hitTestLeftPress(event) == LeftPressTarget::Move) {
                if (window_ != nullptr) {
                    window_->beginMove();
                }
                return;
            }
            if (kind == ClickKind::Double) {
                leftButtonDoubleClick(event);
            } else {
                leftButtonDown(event);
            }
            return;
        case MouseButton::Right:
            if (kind == ClickKind::Double) {
                platform::debugLog("right double click at %d,%d\n", event.x, event.y);
            } else {
                rightButtonDown(event);
            }
            return;
        case MouseButton::Middle:
        case MouseButton::Other:
            return;
    }
}

void MainWindowEvents::leftButtonDown(const MouseEvent& event) {
    MouseState& mouse = state_.mouse;
    mouse.refresh = true;
    mouse.x = event.x;
    mouse.y = event.y;
    capture();
}

void MainWindowEvents::leftButtonDoubleClick(const MouseEvent& event) {
    MouseState& mouse = state_.mouse;
    mouse.x = event.x;
    mouse.y = event.y;
    mouse.buttonMessage = TrackedButton::Left;
    state_.view.pickMode = 2;
    host_.renderNow();
}

void MainWindowEvents::rightButtonDown(const MouseEvent& event) {
    MouseState& mouse = state_.mouse;
    mouse.refresh = true;
    capture();
    mouse.x = event.x;
    mouse.y = event.y;
    mouse.buttonMessage = TrackedButton::Right;
    state_.view.pickMode = 1;
    // Exactly the right button with Ctrl: any other key or button held
    // makes it a plain right click.
    if (event.keyState == (platform::kMkRButton | platform::kMkControl)) {
        host_.openDeveloperMenu(event.screen.x, event.screen.y);
    }
}

void MainWindowEvents::mouseReleased(MouseButton button, const MouseEvent& /*event*/) {
    if (button == MouseButton::Other) {
        return;
    }
    releaseCapture();
    // A click quicker than a frame is released before the frame that picks
    // under it: the pick still needs to know a button asked for it.
    if (state_.view.pickMode == 0) {
        state_.mouse.buttonMessage = TrackedButton::None;
    }
}

void MainWindowEvents::mouseMoved(const MouseEvent& event) {
    if (event.keyState == 0) {
        return;
    }
    MouseState& mouse = state_.mouse;
    mouse.refresh = true;
    const int dx = event.x - mouse.x;
    const int dy = event.y - mouse.y;
    const std::uint32_t buttons = event.keyState & kDragButtons;
    if (buttons == platform::kMkLButton) {
        if (state_.view.dragState > 0) {
            dragJoint(state_.model, state_.dragAxes, static_cast<float>(dx),
                      static_cast<float>(dy));
        }
    } else if (buttons == platform::kMkRButton) {
        state_.rotY = state_.rotY + static_cast<float>(dx);
        const float pitch = state_.rotX + static_cast<float>(dy);
        state_.rotX = std::fmax(-kPitchLimit, std::fmin(kPitchLimit, pitch));
    }
    if (!state_.view.playing) {
        host_.renderNow();
    }
    mouse.x = event.x;
    mouse.y = event.y;
}

void MainWindowEvents::mouseLeft() {
    state_.mouse.buttonMessage = TrackedButton::None;
}

void MainWindowEvents::captureLost() {
    releaseCapture();
    // The button's release goes to whoever took the mouse.
    state_.mouse.buttonMessage = TrackedButton::None;
}

void MainWindowEvents::keyPressed(int virtualKey) {
    if (virtualKey == platform::kVkEscape) {
        state_.runState = RunState::Quit;
    }
}

void MainWindowEvents::stepFrame(double delta) {
    AnimationManager& animation = state_.animation;
    // Whole frames, kept inside the current action's stretch (the start
    // wins over the end when a broken stretch has them the wrong way round).
    double frame = std::trunc(animation.frame + 0.5) + delta;
    if (frame > animation.endFrame) {
        frame = animation.endFrame;
    }
    if (frame < animation.startFrame) {
        frame = animation.startFrame;
    }
    animation.frame = frame;
}

void MainWindowEvents::characterTyped(char32_t character) {
    ViewControl& view = state_.view;
    switch (character) {
        case U' ':
            view.playing = !view.playing;
            platform::debugLog("space: %s\n", view.playing ? "playing" : "stopped");
            host_.stopTime(!view.playing);
            view.pickMode = 0;
            view.dragState = 0;
            state_.model.selectedJoint = nullptr;
            break;
        case U',':
            stepFrame(-1.0);
            break;
        case U'.':
            stepFrame(1.0);
            break;
        case U'q':
            state_.animation.frame = state_.animation.startFrame;
            view.playing = false;
            stopSound(state_.animation.soundSlot, state_.sounds);
            break;
        default:
            break;
    }
    // A still picture shows the change only when a frame is drawn for it.
    if (!view.playing) {
        host_.renderNow();
    }
}

void MainWindowEvents::balloonKey(const platform::BalloonKeyEvent& key) {
    if (key.kind == platform::BalloonKeyEvent::Kind::KeyDown) {
        keyPressed(key.virtualKey);
    } else {
        characterTyped(key.character);
    }
}

void MainWindowEvents::windowMoved(int x, int y) {
    // The position arrives packed as two signed 16-bit words.
    state_.windowPosition.x = static_cast<std::int16_t>(x);
    state_.windowPosition.y = static_cast<std::int16_t>(y);
    host_.repositionBalloon(state_.windowPosition.x, state_.windowPosition.y);
}

void MainWindowEvents::exposed() {
    host_.renderNow();
}

void MainWindowEvents::filesDropped(const std::vector<std::string>& paths) {
    loadDroppedFiles(paths, files_);
}

void MainWindowEvents::textDropped(const std::string& utf8) {
    host_.textDropped(utf8);
}

void MainWindowEvents::windowDestroyed() {
    if (state_.runState != RunState::Restart) {
        state_.runState = RunState::Quit;
    }
}

}  // namespace plimbo
