/*
 * Tests followMouse and FollowMouseHook. followMouse turns the cursor's place relative to a
 * window's centre into a target yaw and a pitch, then eases rotY towards that yaw. FollowMouseHook
 * feeds followMouse from an attached window onto a scene. Every fixture step passes a window rect
 * and a cursor together with the same ViewControl, rotations and scripted FakeRandom. The last
 * cursor, the still-frame count and the target therefore carry over from step to step, and cases
 * that need a fresh start reset them.
 */
#include "app/FollowMouse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "FakeMainWindow.h"
#include "app/FollowMouseHook.h"
#include "render/SceneState.h"
#include "support/FakePlatform.h"

namespace plimbo {
namespace {

// A 240 x 320 window whose centre is (220, 360).
constexpr platform::WindowRect kWindow{100, 200, 340, 520};

class FollowMouseTest : public ::testing::Test {
  protected:
    // The window defaults to kWindow, whose centre is (220, 360), so tests give the cursor as that
    // centre plus an offset.
    void step(int cursorX, int cursorY, platform::WindowRect window = kWindow) {
        followMouse(FollowMouseInput{window, {cursorX, cursorY}}, view, rotX, rotY, random);
    }

    ViewControl view;
    float rotX = 0.0f;
    float rotY = 0.0f;
    // The tests set script and position before a step and read position afterwards as the number
    // of values drawn, to see whether the random look-around decision was taken.
    testing::FakeRandom random;
};

TEST_F(FollowMouseTest, TargetYawFromTheCursorAroundTheCentre) {
    struct Case {
        const char* name;
        int dx, dy;
        float target;
    };
    const Case cases[] = {
        {"straight above", 0, -150, 0.0f},
        {"straight below", 0, 150, 0.0f},
        {"level to the right", 300, 0, 0.0f},
        {"level to the left", -300, 0, 0.0f},
        {"below right", 100, 100, 45.0f},
        {"above right", 100, -100, 45.0f},
        {"below left", -100, 100, -45.0f},
        {"above left", -100, -100, -45.0f},
        // atan(1/2) and atan(7/3) from a table: 26.5651 and 66.8014 degrees.
        {"not a whole ratio", 50, 100, 26.5651f},
        {"steep", 7, -3, 66.8014f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset is needed here: otherwise the previous case's cursor and target would carry
        // over, and rotY would start from the last turn instead of from 0.
        view = ViewControl{};
        rotY = 0.0f;
        step(220 + c.dx, 360 + c.dy);
        // Per these cases, the size of the yaw comes from the horizontal offset over the vertical
        // one and its sign from dx alone. (100, 100) and (100, -100) both give 45, and a zero dy
        // gives 0 instead of ±90.
        EXPECT_NEAR(view.targetYaw, c.target, 1e-4);
        EXPECT_EQ(view.stillCount, 0);
        // A tenth of the way each frame.
        EXPECT_NEAR(rotY, c.target / 10.0f, 1e-5);
    }
}

TEST_F(FollowMouseTest, PitchFollowsTheHeightWithinTwentyDegrees) {
    struct Case {
        int dy;
        float pitch;
    };
    // Pitch is dy / 50 degrees: 75 gives 1.5 and -120 gives -2.4. It is clamped to ±20 from 1000
    // pixels on, so 1049 still gives 20.
    const Case cases[] = {{0, 0.0f},     {75, 1.5f},      {-120, -2.4f},
                          {1000, 20.0f}, {-1001, -20.0f}, {1049, 20.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dy);
        step(220, 360 + c.dy);
        EXPECT_FLOAT_EQ(rotX, c.pitch);
    }
}

TEST_F(FollowMouseTest, CentreUsesIntegerDivisionTowardZero) {
    // Centre x of (-3 + 0) / 2 is -1, not -2: the cursor at -1 is straight
    // above or below it.
    step(-1, 100, platform::WindowRect{-3, 0, 0, 10});
    EXPECT_EQ(view.targetYaw, 0.0);
    step(-2, 100, platform::WindowRect{-3, 0, 0, 10});
    // One pixel left of the centre gives a negative yaw, which confirms the centre is -1.
    EXPECT_LT(view.targetYaw, 0.0);
}

TEST_F(FollowMouseTest, RestingCursorKeepsTheTargetAndTurnsOnTowardsIt) {
    step(320, 460);  // 45 degrees
    EXPECT_EQ(view.lastCursorX, 320);
    EXPECT_EQ(view.lastCursorY, 460);
    float expected = 4.5f;
    EXPECT_FLOAT_EQ(rotY, expected);
    // The window moves but the cursor rests: the target stays where it was.
    const platform::WindowRect moved{400, 200, 640, 520};
    for (int frame = 1; frame <= 3; ++frame) {
        step(320, 460, moved);
        EXPECT_EQ(view.stillCount, frame);
        EXPECT_FLOAT_EQ(static_cast<float>(view.targetYaw), 45.0f);
        // Each resting frame closes a tenth of the remaining gap: 4.5 + (45 - 4.5) / 10 = 8.55,
        // then 8.55 + 3.645, and so on.
        expected = static_cast<float>(expected + (45.0 - expected) / 10);
        EXPECT_FLOAT_EQ(rotY, expected);
    }
    // One pixel of movement resets stillCount and takes the target from the moved window. Its
    // centre, (520, 360), now lies right of the cursor, so the yaw turns negative.
    step(321, 460, moved);
    EXPECT_EQ(view.stillCount, 0);
    EXPECT_LT(view.targetYaw, 0.0);
}

TEST_F(FollowMouseTest, AfterThreeHundredRestingFramesItMayLookAroundByItself) {
    struct Case {
        const char* name;
        std::vector<int> script;
        double yawGap;  // target - rotY before the frame; the frame turns 1/10 of it
        bool looksAround;
        std::size_t draws;
    };
    // In these cases the first draw decides whether to look around: 5 and 104 pass and 6 fails.
    // The yaw gap must also be small: 0.5 and -0.9 allow it, while 1.2 stops it even with a draw
    // of 0. When both hold, the second draw modulo 360 becomes the target and stillCount restarts
    // at 0.
    const Case cases[] = {
        {"chance and settled", {5, 1234}, 0.5, true, 2},
        {"chance of 101 wraps", {101 + 3, 7}, -0.9, true, 2},
        {"no chance", {6}, 0.0, false, 1},
        {"still turning", {0}, 1.2, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view = ViewControl{};
        step(220, 360);  // cursor at the centre: target 0
        view.stillCount = 300;
        // rotY is set so that the target of 0 minus rotY equals yawGap.
        rotY = static_cast<float>(-c.yawGap);
        random.script = c.script;
        random.position = 0;
        step(220, 360);
        EXPECT_EQ(random.position, c.draws);
        if (c.looksAround) {
            EXPECT_EQ(view.stillCount, 0);
            EXPECT_EQ(view.targetYaw, c.script[1] % 360);
        } else {
            EXPECT_EQ(view.stillCount, 301);
            EXPECT_EQ(view.targetYaw, 0.0);
        }
    }
}

TEST_F(FollowMouseTest, NoRandomDrawUpToThreeHundredFrames) {
    random.script = {0, 0};
    step(220, 360);
    view.stillCount = 299;
    step(220, 360);
    // A frame that brings the count up to 300 draws nothing. The draw happens only on a frame that
    // starts with 300 already counted, as in the previous test.
    EXPECT_EQ(view.stillCount, 300);
    EXPECT_EQ(random.position, 0u);
}

TEST_F(FollowMouseTest, ExtremeCoordinatesDoNotOverflow) {
    // These edges and this cursor lie at the int32 limits, where adding two coordinates exceeds
    // int range. The test asks only for a finite yaw, the pitch at its limit and a stillCount that
    // stays non-negative.
    const platform::WindowRect huge{INT32_MAX - 10, INT32_MIN, INT32_MAX, INT32_MAX};
    step(INT32_MIN, INT32_MAX, huge);
    EXPECT_TRUE(std::isfinite(rotY));
    EXPECT_FLOAT_EQ(rotX, 20.0f);
    // At its maximum, stillCount must not wrap negative on the next resting frame.
    view.stillCount = INT32_MAX;
    step(INT32_MIN, INT32_MAX, huge);
    EXPECT_GE(view.stillCount, 0);
}

TEST(FollowMouseHookTest, FollowsFromTheAttachedWindowOnTheScene) {
    testing::FakeRandom random;
    testing::FakeMainWindow window;
    window.rect = kWindow;
    window.cursor = {320, 460};
    auto scene = std::make_unique<SceneState>();
    FollowMouseHook hook(random);
    hook.followMouse(*scene);  // no window yet
    // With no window attached, followMouse leaves the scene untouched.
    EXPECT_EQ(scene->rotY, 0.0f);
    hook.attach(&window);
    hook.followMouse(*scene);
    // Cursor (320, 460) is at 45 degrees from kWindow's centre, and a tenth of that is 4.5. Its
    // 100-pixel drop gives a pitch of 100 / 50 = 2.0.
    EXPECT_FLOAT_EQ(scene->rotY, 4.5f);
    EXPECT_FLOAT_EQ(scene->rotX, 2.0f);
    EXPECT_EQ(scene->viewControl.lastCursorX, 320);
}

}  // namespace
}  // namespace plimbo
