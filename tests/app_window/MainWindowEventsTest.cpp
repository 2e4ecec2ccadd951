/*
 * Tests MainWindowEvents, which turns window mouse, key, move and drop events into changes on
 * shared viewer state and into calls on a host, a dropped-file loader and the window. The shared
 * state is view control, mouse state, rotations, drag axes, model, animation, sounds, window
 * position and run state. The fixture builds the events object over references to its own fields,
 * so each test sets fields, sends events and reads the same fields back. Recording fakes stand in
 * for the host, the loader and the audio buffers, and a FakeClock supplies press times for the
 * double-click rule.
 */
#include "app/MainWindowEvents.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "FakeMainWindow.h"
#include "animation/AnimationManager.h"
#include "animation/Skeleton.h"
#include "scene/CharacterModel.h"
#include "sound/SoundBank.h"
#include "support/FakePlatform.h"

namespace plimbo {
namespace {

using platform::ClickKind;
using platform::kMkControl;
using platform::kMkLButton;
using platform::kMkMButton;
using platform::kMkRButton;
using platform::kMkShift;
using platform::kMkXButton1;
using platform::MouseButton;
using platform::MouseEvent;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Counts renders and runs onRender inside renderNow, so a test can play the renderer's part at the
// moment a render is asked for.
class RecordingHost final : public MainWindowHost {
  public:
    void renderNow() override {
        ++renders;
        if (onRender) {
            onRender();
        }
    }
    void stopTime(bool stopped) override { stopTimes.push_back(stopped); }
    void openDeveloperMenu(int screenX, int screenY) override {
        menus.push_back({screenX, screenY});
    }
    void repositionBalloon(int x, int y) override { balloonMoves.push_back({x, y}); }
    void textDropped(const std::string& utf8) override { texts.push_back(utf8); }

    int renders = 0;
    std::function<void()> onRender;
    std::vector<bool> stopTimes;
    std::vector<platform::ScreenPoint> menus;
    std::vector<platform::ScreenPoint> balloonMoves;
    std::vector<std::string> texts;
};

// Reports every load as successful, so the texture reload that follows the loads is recorded as
// well.
class RecordingLoader final : public DroppedFileLoader {
  public:
    bool loadDataFile(const std::string& path) override {
        calls.push_back("load " + path);
        return true;
    }
    void reloadTextures() override { calls.push_back("textures"); }
    std::vector<std::string> calls;
};

// Logs into a vector owned by the test, which must outlive the buffer; the sound bank owns the
// buffer once the test stores it there.
class RecordingBuffer final : public platform::AudioBuffer {
  public:
    explicit RecordingBuffer(std::vector<std::string>& calls) : calls_(calls) {}
    void play() override { calls_.push_back("play"); }
    void stop() override { calls_.push_back("stop"); }
    void rewind() override { calls_.push_back("rewind"); }
    bool isPlaying() const override { return false; }

  private:
    std::vector<std::string>& calls_;
};

// Client coordinates are cut to 16 bits. The screen point is the window position plus the client
// point, with a default window of (100, 200) to match the fixture's windowPosition.
MouseEvent at(int x, int y, std::uint32_t keyState, int windowX = 100, int windowY = 200) {
    MouseEvent event;
    event.x = static_cast<std::int16_t>(x);
    event.y = static_cast<std::int16_t>(y);
    event.screen = {windowX + x, windowY + y};
    event.keyState = keyState;
    return event;
}

class MainWindowEventsTest : public ::testing::Test {
  protected:
    // Attaches the fake window and places the animation at frame 10 inside the action's 5 to 20,
    // so frame-step and rewind tests have room both ways.
    MainWindowEventsTest() {
        events.attach(&window);
        windowPosition = {100, 200};
        animation.startFrame = 5;
        animation.endFrame = 20;
        animation.frame = 10.0;
    }

    // Defaults to a single press at (30, 40) that holds only the left button.
    void leftPress(int x = 30, int y = 40, ClickKind kind = ClickKind::Single) {
        events.mousePressed(MouseButton::Left, kind, at(x, y, kMkLButton));
    }

    // The renderer's side of a double-click pick: a joint is selected only
    // while the animation is stopped.
    void pickSelectsJointWhenStopped(int meshIndex) {
        // Mode 2 is the double-click pick. Only while stopped does it select the first joint, set
        // both drag axes and set dragState to meshIndex + 1; in every case it clears pickMode as a
        // finished pick would.
        host.onRender = [this, meshIndex] {
            if (view.pickMode == 2) {
                if (!view.playing) {
                    model.selectedJoint = model.joints.front().get();
                    dragAxes = kDragAxisX | kDragAxisY;
                    view.dragState = meshIndex + 1;
                } else {
                    model.selectedJoint = nullptr;
                    view.dragState = 0;
                }
                view.pickMode = 0;
            }
        };
    }

    // The limits are ±30 on the first axis and ±10 on the second; the drag tests rely on them to
    // show clamping.
    void addJoint() {
        auto joint = std::make_unique<JOINT>("head");
        joint->limitRotateMin = {-30.0, -10.0, 0.0};
        joint->limitRotateMax = {30.0, 10.0, 0.0};
        model.addJoint(std::move(joint));
    }

    testing::FakeClock clock;
    testing::FakeMainWindow window;
    RecordingHost host;
    RecordingLoader loader;
    ViewControl view;
    MouseState mouse;
    float rotX = 0.0f;
    float rotY = 0.0f;
    std::int32_t dragAxes = 0;
    CharacterModel model;
    AnimationManager animation;
    SoundBank sounds;
    WindowPosition windowPosition;
    RunState runState = RunState::Running;
    // Declared last because members are initialised in declaration order, and every field this
    // refers to must already exist.
    MainWindowEvents events{MainWindowState{view, mouse, rotX, rotY, dragAxes, model, animation,
                                            sounds, windowPosition, runState},
                            host, loader, clock};
};

// --- Left button: window moves, double clicks, joint editing ---------------

TEST_F(MainWindowEventsTest, LeftPressMovesTheWindowWithoutClientHandling) {
    leftPress();
    // A single left press only asks the window to start a move. It leaves the mouse state and the
    // pick alone but still stamps the press time.
    EXPECT_THAT(window.calls, ElementsAre("beginMove"));
    EXPECT_FALSE(mouse.refresh);
    EXPECT_EQ(mouse.x, 0);
    EXPECT_EQ(view.pickMode, 0);
    EXPECT_EQ(host.renders, 0);
    EXPECT_EQ(events.lastClickTime(), clock.now);
}

TEST_F(MainWindowEventsTest, SecondQuickPressPicksAtTheScreenPositionAndStillMovesWhilePlaying) {
    view.playing = true;
    addJoint();
    pickSelectsJointWhenStopped(2);
    leftPress();
    // 499 ms is just inside the default 500 ms double-click time.
    clock.advance(499);
    int pickModeAtRender = -1;
    // Wraps the pick so the test also learns which pickMode the render was asked under.
    host.onRender = [&, pick = host.onRender] {
        pickModeAtRender = view.pickMode;
        pick();
    };
    events.mousePressed(MouseButton::Left, ClickKind::Double, at(7, 9, kMkLButton));

    EXPECT_EQ(host.renders, 1);
    EXPECT_EQ(pickModeAtRender, 2);
    // The position is the screen point minus the window position: (107, 209) - (100, 200) = (7,
    // 9).
    EXPECT_EQ(mouse.x, 7);
    EXPECT_EQ(mouse.y, 9);
    EXPECT_EQ(mouse.buttonMessage, TrackedButton::Left);
    EXPECT_TRUE(mouse.refresh);
    // Playing: the pick selects no joint, so the window is dragged as usual.
    EXPECT_EQ(view.dragState, 0);
    EXPECT_THAT(window.calls, ElementsAre("beginMove", "beginMove"));

    // A third quick press is not another double click.
    clock.advance(100);
    // A double click uses up both presses. This third press only starts a new pair, which the
    // fourth press, 100 ms later, completes.
    leftPress();
    EXPECT_EQ(host.renders, 1);
    EXPECT_THAT(window.calls, ElementsAre("beginMove", "beginMove", "beginMove"));
    // ... but the one after it is.
    clock.advance(100);
    leftPress();
    EXPECT_EQ(host.renders, 2);
}

TEST_F(MainWindowEventsTest, DoubleClickTimeIsTheWindowsAndExclusive) {
    window.doubleClickMs = 250;
    leftPress();
    clock.advance(250);
    leftPress();
    // Presses exactly the double-click time apart are too late, because the rule needs a strictly
    // shorter gap.
    EXPECT_EQ(host.renders, 0);
    // The late press became the new first press, so a press 249 ms after it makes a double click.
    clock.advance(249);
    leftPress();
    EXPECT_EQ(host.renders, 1);
}

TEST_F(MainWindowEventsTest, DoubleClickAcrossTheClockWrap) {
    // Press times are compared as differences that wrap. The second stamp wraps to 0x50, and 0x50
    // - 0xFFFFFF00 gives 0x150 ms, under 500.
    clock.now = 0xFFFFFF00u;
    leftPress();
    clock.advance(0x150);  // wraps to 0x50
    leftPress();
    EXPECT_EQ(host.renders, 1);
}

TEST_F(MainWindowEventsTest, FirstPressIsNeverADoubleClickEvenRightAfterStart) {
    // Before any press, lastClickTime is 0 and 100 - 0 would fall inside 500 ms; this shows the
    // first press is not measured against that 0.
    clock.now = 100;  // closer to 0 than the double-click time
    leftPress();
    EXPECT_EQ(host.renders, 0);
    clock.now = 0x90000000u;  // a stamp half the clock's range away
    leftPress();
    EXPECT_EQ(host.renders, 0);
}

TEST_F(MainWindowEventsTest, DoubleClickPositionUsesSixteenBitArithmetic) {
    windowPosition = {70000, -5};
    leftPress();
    clock.advance(10);
    MouseEvent event = at(0, 0, kMkLButton);
    event.screen = {70010, 3};
    events.mousePressed(MouseButton::Left, ClickKind::Double, event);
    // Screen (70010, 3) minus window (70000, -5) gives (10, 8). Both x values exceed int16, but
    // their difference stays 10 in 16-bit arithmetic.
    EXPECT_EQ(mouse.x, 10);
    EXPECT_EQ(mouse.y, 8);
}

TEST_F(MainWindowEventsTest, DoubleClickWhileStoppedStartsJointEditingAndTheDragBendsTheJoint) {
    addJoint();
    pickSelectsJointWhenStopped(2);
    leftPress();
    // Kept to show that the double click that starts editing does not stamp a new press time.
    const std::uint32_t firstPress = events.lastClickTime();
    clock.advance(200);
    leftPress(30, 40, ClickKind::Double);

    // pickSelectsJointWhenStopped(2) sets dragState to 2 + 1.
    ASSERT_EQ(view.dragState, 3);
    // The press that selected the joint reaches the client as a double
    // click: no move, and the press time is not taken.
    EXPECT_EQ(events.lastClickTime(), firstPress);
    EXPECT_THAT(window.calls, ElementsAre("beginMove"));

    // The drag that follows bends the joint within its limits.
    events.mouseMoved(at(80, 45, kMkLButton));
    const JOINT& joint = *model.joints.front();
    EXPECT_DOUBLE_EQ(joint.currentRotate[0], 30.0);  // 50 px, limited to 30
    EXPECT_DOUBLE_EQ(joint.currentRotate[1], 5.0);
    // No further beginMove: while a joint is being edited, the left drag bends the joint instead
    // of moving the window.
    EXPECT_EQ(std::count(window.calls.begin(), window.calls.end(), "beginMove"), 1);

    // While editing, presses go to the client without the double-click rule.
    const int renders = host.renders;
    clock.advance(5000);
    leftPress(12, 13);
    EXPECT_EQ(mouse.x, 12);
    EXPECT_EQ(mouse.y, 13);
    EXPECT_TRUE(window.captured);
    // No render, so this press was not treated as a double click even though it is the second
    // press in a row.
    EXPECT_EQ(host.renders, renders);

    // Space ends joint editing; the next left press moves the window again.
    events.mouseReleased(MouseButton::Left, at(12, 13, 0));
    events.characterTyped(U' ');
    EXPECT_EQ(view.dragState, 0);
    EXPECT_EQ(model.selectedJoint, nullptr);
    window.calls.clear();
    clock.advance(5000);
    leftPress();
    EXPECT_THAT(window.calls, ElementsAre("beginMove"));
}

TEST_F(MainWindowEventsTest, ClientDoubleClickWhileEditingRequestsAnotherPick) {
    // A non-zero dragState means joint editing, and a double click then asks for pick mode 2 and
    // renders at once.
    view.dragState = 1;
    events.mousePressed(MouseButton::Left, ClickKind::Double, at(3, 4, kMkLButton));
    EXPECT_EQ(view.pickMode, 2);
    EXPECT_EQ(mouse.buttonMessage, TrackedButton::Left);
    EXPECT_EQ(mouse.x, 3);
    EXPECT_EQ(mouse.y, 4);
    EXPECT_EQ(host.renders, 1);
}

TEST_F(MainWindowEventsTest, PressWithoutTheLeftButtonHeldGetsNoHitTestRule) {
    // A key state without kMkLButton is treated as a client press and leaves the press time at 0.
    EXPECT_EQ(events.hitTestLeftPress(at(1, 1, 0)), LeftPressTarget::Client);
    EXPECT_EQ(events.lastClickTime(), 0u);
}

// --- Right button: pick, rotation, developer menu ---------------------------

TEST_F(MainWindowEventsTest, RightPressRequestsAPickAndCapturesTheMouse) {
    events.mousePressed(MouseButton::Right, ClickKind::Single, at(11, 22, kMkRButton));
    EXPECT_TRUE(mouse.refresh);
    EXPECT_EQ(mouse.x, 11);
    EXPECT_EQ(mouse.y, 22);
    EXPECT_EQ(mouse.buttonMessage, TrackedButton::Right);
    // Mode 1 is the right-button pick; the mouse is captured so the following moves and release
    // reach this window.
    EXPECT_EQ(view.pickMode, 1);
    EXPECT_THAT(window.calls, ElementsAre("capture"));
    EXPECT_THAT(host.menus, IsEmpty());

    // Regression: a click released before the next frame lost its pick.
    events.mouseReleased(MouseButton::Right, at(11, 22, 0));
    EXPECT_EQ(mouse.buttonMessage, TrackedButton::Right);
    EXPECT_THAT(window.calls, ElementsAre("capture", "release"));
    view.pickMode = 0;  // the frame performed the pick
    events.mouseReleased(MouseButton::Right, at(11, 22, 0));
    EXPECT_EQ(mouse.buttonMessage, TrackedButton::None);
}

TEST_F(MainWindowEventsTest, DeveloperMenuOnlyForExactlyControlAndRightButton) {
    struct Case {
        std::uint32_t keyState;
        bool opensMenu;
    };
    // Only Control with the right button and nothing else opens the menu; Shift or any other held
    // button prevents it, and without Control it never opens.
    const Case cases[] = {
        {kMkRButton | kMkControl, true},
        {kMkRButton | kMkControl | kMkShift, false},
        {kMkRButton | kMkControl | kMkLButton, false},
        {kMkRButton | kMkControl | kMkMButton, false},
        {kMkRButton | kMkControl | kMkXButton1, false},
        {kMkRButton, false},
        {kMkRButton | kMkShift, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyState);
        host.menus.clear();
        view.pickMode = 0;
        events.mousePressed(MouseButton::Right, ClickKind::Single, at(5, 6, c.keyState));
        EXPECT_EQ(view.pickMode, 1);  // it picks in every case
        ASSERT_EQ(host.menus.size(), c.opensMenu ? 1u : 0u);
        if (c.opensMenu) {
            // The menu opens at the press's screen point: the window's (100, 200) plus (5, 6).
            EXPECT_EQ(host.menus[0], (platform::ScreenPoint{105, 206}));
        }
    }
}

TEST_F(MainWindowEventsTest, RightDoubleClickDoesNothing) {
    events.mousePressed(MouseButton::Right, ClickKind::Double, at(5, 6, kMkRButton));
    EXPECT_EQ(view.pickMode, 0);
    EXPECT_EQ(mouse.buttonMessage, TrackedButton::None);
    EXPECT_THAT(window.calls, IsEmpty());
}

TEST_F(MainWindowEventsTest, RightDragTurnsOneDegreePerPixelWithThePitchLimited) {
    struct Case {
        const char* name;
        float rotX, rotY;
        int dx, dy;
        float expectX, expectY;
    };
    // dy adds to rotX and dx to rotY, so (-3, 4) turns (40, -5) into (44, -8). The first two cases
    // show the pitch is held within ±45, while the yaw runs past 360 unwrapped.
    const Case cases[] = {
        {"100 px down from 0", 0.0f, 0.0f, 0, 100, 45.0f, 0.0f},
        {"100 px up from 0", 0.0f, 0.0f, 0, -100, -45.0f, 0.0f},
        {"100 px right adds 100, unwrapped", 10.0f, 300.0f, 100, 0, 10.0f, 400.0f},
        {"inside the limits", 40.0f, -5.0f, -3, 4, 44.0f, -8.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rotX = c.rotX;
        rotY = c.rotY;
        events.mousePressed(MouseButton::Right, ClickKind::Single, at(50, 50, kMkRButton));
        events.mouseMoved(at(50 + c.dx, 50 + c.dy, kMkRButton));
        EXPECT_FLOAT_EQ(rotX, c.expectX);
        EXPECT_FLOAT_EQ(rotY, c.expectY);
        // The stored position moves on with every drag, so the next delta is measured from here.
        EXPECT_EQ(mouse.x, 50 + c.dx);  // the next delta starts here
        EXPECT_EQ(mouse.y, 50 + c.dy);
    }
}

TEST_F(MainWindowEventsTest, DragInStepsTakesEachDeltaFromTheLastPosition) {
    events.mousePressed(MouseButton::Right, ClickKind::Single, at(0, 0, kMkRButton));
    // Each move turns by its own delta, so pitch beyond the limit is lost: ten 10-pixel steps stop
    // at 45, and 10 pixels back give 35 instead of 90. x reaches 50, so yaw is 50.
    for (int y = 10; y <= 100; y += 10) {
        events.mouseMoved(at(y / 2, y, kMkRButton));
    }
    events.mouseMoved(at(50, 90, kMkRButton));  // back up 10 from the limit
    EXPECT_FLOAT_EQ(rotX, 35.0f);
    EXPECT_FLOAT_EQ(rotY, 50.0f);
}

TEST_F(MainWindowEventsTest, MovesTurnOnlyForExactlyOneDragButtonAndRenderOnlyWhenStopped) {
    struct Case {
        const char* name;
        std::uint32_t keyState;
        bool playing;
        bool turns;
        bool refresh;
        int renders;
    };
    // Any button or key state stores the position and sets refresh. Per these cases, only the
    // right button alone, with or without Shift, turns the view, and a render follows only while
    // stopped.
    const Case cases[] = {
        {"no button or key", 0, false, false, false, 0},
        {"right, stopped", kMkRButton, false, true, true, 1},
        {"right with shift", kMkRButton | kMkShift, false, true, true, 1},
        {"right, playing", kMkRButton, true, true, true, 0},
        {"left and right", kMkLButton | kMkRButton, false, false, true, 1},
        {"middle", kMkMButton, false, false, true, 1},
        {"shift only", kMkShift, false, false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rotY = 0.0f;
        mouse = MouseState{};
        host.renders = 0;
        view.playing = c.playing;
        events.mouseMoved(at(10, 0, c.keyState));
        EXPECT_EQ(rotY != 0.0f, c.turns);
        EXPECT_EQ(mouse.refresh, c.refresh);
        EXPECT_EQ(host.renders, c.renders);
        // With no button or key held, the move is ignored and the stored position stays at 0.
        EXPECT_EQ(mouse.x, c.keyState == 0 ? 0 : 10);
    }
}

TEST_F(MainWindowEventsTest, LeftDragWithoutJointEditingBendsNothing) {
    addJoint();
    model.selectedJoint = model.joints.front().get();
    dragAxes = kDragAxisX;
    events.mouseMoved(at(20, 0, kMkLButton));
    // With dragState 0, a selected joint and a drag axis are not enough: the left drag bends
    // nothing.
    EXPECT_DOUBLE_EQ(model.joints.front()->currentRotate[0], 0.0);
}

TEST_F(MainWindowEventsTest, ReleasesAndLeavingStopTrackingTheButton) {
    // Releasing the left, right or middle button clears whatever button was tracked and releases
    // the capture; the Other button leaves both alone.
    for (const MouseButton button : {MouseButton::Left, MouseButton::Right, MouseButton::Middle}) {
        mouse.buttonMessage = TrackedButton::Right;
        window.calls.clear();
        events.mouseReleased(button, at(0, 0, 0));
        EXPECT_EQ(mouse.buttonMessage, TrackedButton::None);
        EXPECT_THAT(window.calls, ElementsAre("release"));
    }
    mouse.buttonMessage = TrackedButton::Left;
    events.mouseReleased(MouseButton::Other, at(0, 0, 0));
    EXPECT_EQ(mouse.buttonMessage, TrackedButton::Left);
    events.mouseLeft();
    EXPECT_EQ(mouse.buttonMessage, TrackedButton::None);
    // A box or a menu that takes the mouse while a button is held: the
    // button's release will never come here.
    mouse.buttonMessage = TrackedButton::Right;
    window.calls.clear();
    // Losing the capture clears the tracked button the same way a release would.
    events.captureLost();
    EXPECT_THAT(window.calls, ElementsAre("release"));
    EXPECT_EQ(mouse.buttonMessage, TrackedButton::None);
}

TEST_F(MainWindowEventsTest, WithoutAWindowPressesStillWork) {
    events.attach(nullptr);
    // With no window attached, the double click still goes by the default time and the
    // right-button pick still works.
    leftPress();
    clock.advance(400);  // the default double-click time is 500 ms
    leftPress();
    EXPECT_EQ(host.renders, 1);
    events.mousePressed(MouseButton::Right, ClickKind::Single, at(1, 2, kMkRButton));
    events.mouseReleased(MouseButton::Right, at(1, 2, 0));
    EXPECT_EQ(view.pickMode, 1);
}

// --- Keys --------------------------------------------------------------------

TEST_F(MainWindowEventsTest, EscapeQuitsAndOtherKeysDoNot) {
    // Key codes other than escape, including 0, leave the run state unchanged.
    events.keyPressed(0x41);
    events.keyPressed(0);
    EXPECT_EQ(runState, RunState::Running);
    events.keyPressed(platform::kVkEscape);
    EXPECT_EQ(runState, RunState::Quit);
}

TEST_F(MainWindowEventsTest, SpaceTogglesPlayingAndClearsPickAndJointEditing) {
    addJoint();
    view.playing = true;
    view.pickMode = 2;
    view.dragState = 4;
    model.selectedJoint = model.joints.front().get();

    // The first space stops playing, tells the host to stop time, clears pick and joint editing,
    // and renders the still picture.
    events.characterTyped(U' ');
    EXPECT_FALSE(view.playing);
    EXPECT_THAT(host.stopTimes, ElementsAre(true));
    EXPECT_EQ(view.pickMode, 0);
    EXPECT_EQ(view.dragState, 0);
    EXPECT_EQ(model.selectedJoint, nullptr);
    EXPECT_EQ(host.renders, 1);  // stopped now: the still picture is drawn

    events.characterTyped(U' ');
    EXPECT_TRUE(view.playing);
    EXPECT_THAT(host.stopTimes, ElementsAre(true, false));
    EXPECT_EQ(host.renders, 1);
}

TEST_F(MainWindowEventsTest, FrameStepsRoundThenStayInsideTheAction) {
    struct Case {
        double frame;
        char32_t key;
        double expected;
    };
    // ',' and '.' first round the frame to the nearest whole frame, then step one back or forward,
    // and clamp to startFrame 5 and endFrame 20. So 10.4 goes to 10 then 9, 10.5 to 11 then 10,
    // 2.0 to 3 then 5, and 30 to 29 then 20.
    const Case cases[] = {
        {10.4, U',', 9.0}, {10.5, U',', 10.0}, {10.6, U'.', 12.0}, {5.0, U',', 5.0},
        {5.4, U',', 5.0},  {20.0, U'.', 20.0}, {19.6, U'.', 20.0}, {19.4, U'.', 20.0},
        {2.0, U'.', 5.0},  {30.0, U',', 20.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        animation.frame = c.frame;
        events.characterTyped(c.key);
        EXPECT_DOUBLE_EQ(animation.frame, c.expected);
    }
}

TEST_F(MainWindowEventsTest, QRewindsTheActionStopsItAndItsSound) {
    std::vector<std::string> soundCalls;
    // Slot 7 holds the recording buffer, and the action's soundSlot points at it.
    sounds.buffers[7] = std::make_unique<RecordingBuffer>(soundCalls);
    animation.soundSlot = 7;
    view.playing = true;
    events.characterTyped(U'q');
    // q jumps back to startFrame and stops playing without telling the host to stop time. The
    // sound is stopped before it is rewound, and a render shows the still picture.
    EXPECT_DOUBLE_EQ(animation.frame, 5.0);
    EXPECT_FALSE(view.playing);
    EXPECT_THAT(soundCalls, ElementsAre("stop", "rewind"));
    EXPECT_THAT(host.stopTimes, IsEmpty());
    EXPECT_EQ(host.renders, 1);

    // A slot outside the bank or an empty one is left alone.
    for (const int slot : {-1, 3, 100, 5000}) {
        animation.soundSlot = slot;
        events.characterTyped(U'q');
    }
    EXPECT_THAT(soundCalls, ElementsAre("stop", "rewind"));
}

TEST_F(MainWindowEventsTest, AnyCharacterRendersWhileStopped) {
    // Any typed character renders while stopped, including one with no action; while playing,
    // nothing is drawn here.
    events.characterTyped(U'x');
    events.characterTyped(U'\x1b');
    EXPECT_EQ(host.renders, 2);
    view.playing = true;
    events.characterTyped(U'x');
    EXPECT_EQ(host.renders, 2);
    // A character with no action leaves the frame where the fixture put it.
    EXPECT_DOUBLE_EQ(animation.frame, 10.0);
}

TEST_F(MainWindowEventsTest, BalloonKeysCountAsTheWindowsOwn) {
    // Playing starts out false in the fixture, so the balloon's space toggles it on, and its
    // escape key-down quits as the window's own would.
    events.balloonKey({platform::BalloonKeyEvent::Kind::Character, 0x20, U' '});
    EXPECT_TRUE(view.playing);
    events.balloonKey({platform::BalloonKeyEvent::Kind::KeyDown, platform::kVkEscape, 0});
    EXPECT_EQ(runState, RunState::Quit);
}

// --- Window life -------------------------------------------------------------

TEST_F(MainWindowEventsTest, MovedWindowUpdatesThePositionAndTheBalloon) {
    // The new position is stored, and the balloon is moved to the same point.
    events.windowMoved(-20, 340);
    EXPECT_EQ(windowPosition.x, -20);
    EXPECT_EQ(windowPosition.y, 340);
    ASSERT_EQ(host.balloonMoves.size(), 1u);
    EXPECT_EQ(host.balloonMoves[0], (platform::ScreenPoint{-20, 340}));
}

TEST_F(MainWindowEventsTest, DestroyedWindowQuitsUnlessRebuilding) {
    // During a rebuild the Restart state survives the window's destruction, so the next pass can
    // create a new window.
    runState = RunState::Restart;
    events.windowDestroyed();
    EXPECT_EQ(runState, RunState::Restart);
    runState = RunState::Running;
    events.windowDestroyed();
    EXPECT_EQ(runState, RunState::Quit);
}

TEST_F(MainWindowEventsTest, ExposureRendersAndDropsGoToTheirHandlers) {
    events.exposed();
    EXPECT_EQ(host.renders, 1);
    // Each dropped file is loaded in order, and the textures are reloaded once after all of them.
    events.filesDropped({"a.glj", "b.glj"});
    EXPECT_THAT(loader.calls, ElementsAre("load a.glj", "load b.glj", "textures"));
    events.textDropped("http://example.com/feed.xml");
    EXPECT_THAT(host.texts, ElementsAre("http://example.com/feed.xml"));
}

}  // namespace
}  // namespace plimbo
