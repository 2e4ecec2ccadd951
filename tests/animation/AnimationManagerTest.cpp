/*
 * Tests AnimationManager's action table, playback clock, name lookup, downloaded-action merge and
 * generator seeding, by setting its public fields directly and reading them back. The Clock
 * fixture starts action 3, which spans frames 100 to 200, at kT0, so each clock test begins with a
 * running action. Its frameAt helper advances the clock to a given stamp and returns the resulting
 * frame. Every stamp is an explicit millisecond count, so no test depends on real time.
 */
#include "animation/AnimationManager.h"

#include <gtest/gtest.h>

namespace plimbo {
namespace {

// Base stamp for the clock tests. Because it lies well above zero, kT0 - 1 is still a valid stamp,
// so a time before the start can be passed in.
constexpr std::uint32_t kT0 = 5'000'000;

// Only the first and last of the 1000 records are sampled for the undefined-record defaults.
TEST(AnimationManager, StartsWithAThousandUndefinedActionsAndTheDefaultSettings) {
    const AnimationManager manager;
    ASSERT_EQ(manager.actions.size(), 1000u);
    for (const ActionRecord& action : {manager.actions.front(), manager.actions.back()}) {
        EXPECT_EQ(action.number, -1);
        EXPECT_EQ(action.soundSlot, -1);
        EXPECT_EQ(action.startFrame, 0);
        EXPECT_EQ(action.endFrame, 0);
        EXPECT_EQ(action.playCount, 0);
    }
    EXPECT_EQ(manager.randomMax, 0);
    EXPECT_EQ(manager.randomTime, 10);
    EXPECT_EQ(manager.randomJitter, 5);
    EXPECT_EQ(manager.messageMax, 20);
    EXPECT_EQ(manager.messageMin, 60);
    EXPECT_FALSE(manager.messagesAllowed);
    EXPECT_TRUE(manager.soundCue);
    EXPECT_EQ(manager.soundSlot, 0);
    EXPECT_EQ(manager.generator, std::vector<std::int32_t>(16, 0));
    EXPECT_EQ(manager.lastRandom, -1);
}

// SetUp gives action 3 the range 100..200 and starts it at kT0, so every test begins at frame 100
// with playCount 1.
class Clock : public testing::Test {
  protected:
    void SetUp() override {
        manager.actions[3].startFrame = 100;
        manager.actions[3].endFrame = 200;
        ASSERT_TRUE(manager.startAction(3, kT0));
    }

    // The frame only moves when updateClock runs, so reading manager.frame without this call would
    // return the last computed value.
    double frameAt(std::uint32_t nowMs) {
        manager.updateClock(nowMs);
        return manager.frame;
    }

    AnimationManager manager;
};

TEST_F(Clock, RunsAtThirtyFramesPerSecondAndStopsAtTheEnd) {
    EXPECT_EQ(manager.frame, 100.0);
    EXPECT_EQ(manager.actions[3].playCount, 1);
    // At 30 frames per second, 1000 ms adds 30 frames (100 + 30 = 130), and 50 ms adds 1.5 frames,
    // giving 101.5.
    EXPECT_DOUBLE_EQ(frameAt(kT0 + 1000), 130.0);
    EXPECT_DOUBLE_EQ(frameAt(kT0 + 50), 101.5);  // the fraction is kept
    // integerFrame rounds 101.5 up to 102 rather than truncating it to 101.
    EXPECT_EQ(manager.integerFrame(), 102);
    // 10,000 ms would be 300 frames, far past 200, so the frame is clamped to the end frame while
    // elapsed keeps the full 10,000.
    EXPECT_EQ(frameAt(kT0 + 10'000), 200.0);
    EXPECT_EQ(manager.elapsed, 10'000u);
    // A stamp before the start wraps to a huge elapsed time: clamped too.
    EXPECT_EQ(frameAt(kT0 - 1), 200.0);
}

TEST_F(Clock, APauseFreezesTheFrameAndResumingContinuesFromIt) {
    // The 5000 ms between pausing and resuming go into pausedTotal and are subtracted. At kT0 +
    // 7000 that leaves 2000 ms of play, or 60 frames, giving 160.
    manager.pauseClock(kT0 + 1000);
    EXPECT_DOUBLE_EQ(frameAt(kT0 + 6000), 130.0);
    manager.resumeClock(kT0 + 6000);
    EXPECT_DOUBLE_EQ(frameAt(kT0 + 6000), 130.0);
    EXPECT_DOUBLE_EQ(frameAt(kT0 + 7000), 160.0);
    EXPECT_EQ(manager.pausedTotal, 5000u);
    // Starting an action forgets the pause.
    ASSERT_TRUE(manager.startAction(3, kT0 + 8000));
    EXPECT_EQ(manager.pausedTotal, 0u);
    EXPECT_EQ(manager.pauseStart, 0u);
    // The restart at kT0 + 8000 has no pause behind it, so 1000 ms later the frame is again 100 +
    // 30.
    EXPECT_DOUBLE_EQ(frameAt(kT0 + 9000), 130.0);
}

TEST_F(Clock, AnActionStartedWhileTimeIsStoppedWaitsAtItsFirstFrameAndPlaysOnResuming) {
    // A right click on a body part, or a message sequence, starts an action
    // while the clock is paused: it stands at its first frame until time
    // runs again, then plays from there (not from a stamp of long ago).
    manager.pauseClock(kT0 + 1000);
    // The start happens while paused, so time is measured from the resume at kT0 + 6000. One
    // second after that gives frame 130, and kT0 + 20,000 runs past the end and clamps to 200.
    ASSERT_TRUE(manager.startAction(3, kT0 + 2000));
    EXPECT_TRUE(manager.paused);
    EXPECT_DOUBLE_EQ(frameAt(kT0 + 2000), 100.0);
    EXPECT_DOUBLE_EQ(frameAt(kT0 + 5000), 100.0);
    manager.resumeClock(kT0 + 6000);
    EXPECT_DOUBLE_EQ(frameAt(kT0 + 6000), 100.0);
    EXPECT_DOUBLE_EQ(frameAt(kT0 + 7000), 130.0);
    EXPECT_EQ(frameAt(kT0 + 20'000), 200.0);
}

TEST_F(Clock, TheMillisecondStampMayWrapAround) {
    // 0xFFFFFC18 is 1000 ms short of the 32-bit wrap. Unsigned subtraction makes a stamp of 1000
    // lie 2000 ms later, which is 60 frames, so the frame is 100 + 60 = 160.
    manager.resetClock(0xFFFFFC18u);  // one second before the wrap
    EXPECT_DOUBLE_EQ(frameAt(1000), 160.0);
}

TEST_F(Clock, StartingAnActionOutsideTheTableChangesNothing) {
    // Indices -1 and 1000 lie outside the 1000-entry table. startStamp and endFrame keep their
    // SetUp values, so a failed start leaves the clock as it was.
    EXPECT_FALSE(manager.startAction(-1, kT0 + 10));
    EXPECT_FALSE(manager.startAction(1000, kT0 + 10));
    EXPECT_EQ(manager.startStamp, kT0);
    EXPECT_EQ(manager.endFrame, 200);
}

// Matching is exact and case sensitive. When two records are both named wave, the lower index, 4,
// is returned.
TEST(AnimationManager, FindsActionsByExactName) {
    AnimationManager manager;
    manager.actions[4].name = "wave";
    manager.actions[7].name = "wave2";
    manager.actions[9].name = "wave";
    EXPECT_EQ(manager.findActionByName("wave"), 4);
    EXPECT_EQ(manager.findActionByName("wave2"), 7);
    EXPECT_EQ(manager.findActionByName("Wave"), -1);
    EXPECT_EQ(manager.findActionByName("wav"), -1);
}

// A key inside the table replaces that record wholesale, which resets number, soundSlot, camera
// and messages to their defaults. A key past the end, here 1200, appends one record at index 1000
// rather than at 1200, and a negative key is dropped.
TEST(AnimationManager, DownloadedActionsReplaceAppendOrAreSkipped) {
    AnimationManager manager;
    ActionRecord& five = manager.actions[5];
    five.number = 5;
    five.soundSlot = 3;
    five.cameraName = "side";
    five.messages.push_back({-1, 5, -1, "hello"});
    manager.downloadedActions = {{5, "jump", 10, 20}, {1200, "spin", 30, 40}, {-1, "never", 1, 2}};
    manager.applyDownloadedActions();

    EXPECT_EQ(manager.actions[5].name, "jump");
    EXPECT_EQ(manager.actions[5].startFrame, 10);
    EXPECT_EQ(manager.actions[5].endFrame, 20);
    EXPECT_EQ(manager.actions[5].number, -1);
    EXPECT_EQ(manager.actions[5].soundSlot, -1);
    EXPECT_TRUE(manager.actions[5].cameraName.empty());
    EXPECT_TRUE(manager.actions[5].messages.empty());
    ASSERT_EQ(manager.actions.size(), 1001u);
    EXPECT_EQ(manager.actions[1000].name, "spin");
    EXPECT_EQ(manager.actions[1000].startFrame, 30);
    EXPECT_EQ(manager.findActionByName("never"), -1);
    // Once appended, record 1000 is inside the table and a key of 1000 replaces it.
    manager.downloadedActions = {{1000, "again", 1, 2}};
    manager.applyDownloadedActions();
    ASSERT_EQ(manager.actions.size(), 1001u);
    EXPECT_EQ(manager.actions[1000].name, "again");
}

// Only entries 0 and 1 receive the seed. On an empty generator nothing is written and the vector
// does not grow.
TEST(AnimationManager, SeedingFillsTheFirstTwoGeneratorEntries) {
    AnimationManager manager;
    manager.seedGenerator(1234);
    EXPECT_EQ(manager.generator[0], 1234);
    EXPECT_EQ(manager.generator[1], 1234);
    EXPECT_EQ(manager.generator[2], 0);
    manager.generator.clear();
    manager.seedGenerator(1);
    EXPECT_TRUE(manager.generator.empty());
}

}  // namespace
}  // namespace plimbo
