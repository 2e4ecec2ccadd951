/*
 * Tests for runMainLoop on the fake platform's event loop and clock. The fixture's frame callback
 * records the fake time at each frame, advances the clock by a set cost and sets the run state to
 * Quit after a count of frames. This lets the tests check how far apart frames start, which sleeps
 * the loop asks of the event loop, that posted events run before a due frame, and how a state
 * change or a thrown value ends the loop and sets its result.
 */
#include "app/MainLoop.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/FakePlatform.h"

namespace plimbo {
namespace {

// Everything runMainLoop borrows by reference lives here, so the loop and the frame callback see
// the same run state, pacer, clock and event loop.
struct LoopFixture {
    testing::FakePlatform platform;
    RunState runState = RunState::Running;
    FramePacer pacer;
    std::vector<std::uint32_t> frameTimes;
    std::uint32_t frameCost = 0;
    int framesBeforeQuit = 5;

    bool run() {
        // The frame stamps the fake clock before advancing it, so frameTimes holds start times and
        // frameCost is the time each frame takes.
        return runMainLoop({runState, pacer, platform.eventLoop, platform.clock, [this] {
                                frameTimes.push_back(platform.clock.nowMs());
                                platform.clock.advance(frameCost);
                                // Quit is set inside the frame, so the loop ends after exactly
                                // framesBeforeQuit frames; with the default of 5 it renders five
                                // frames.
                                if (--framesBeforeQuit == 0) {
                                    runState = RunState::Quit;
                                }
                            }});
    }
};

// At 60 fps the interval is 16 ms, so 5 ms frames are spaced 16 ms apart however long they take,
// as long as they take less than an interval.
TEST(MainLoop, RendersAtTheIntervalAndSleepsInBetween) {
    LoopFixture loop;
    loop.pacer.setTiming(frameTimingFor(60));
    loop.frameCost = 5;
    EXPECT_TRUE(loop.run());
    ASSERT_EQ(loop.frameTimes.size(), 5u);
    EXPECT_EQ(loop.frameTimes[0], 1000u);  // the first frame is due at once
    for (std::size_t i = 1; i < loop.frameTimes.size(); ++i) {
        EXPECT_EQ(loop.frameTimes[i] - loop.frameTimes[i - 1], 16u);
    }
    // After a 5 ms frame: sleep 9 ms up to the threshold, then 1 ms steps.
    const std::vector<std::uint32_t> firstSleeps(loop.platform.eventLoop.sleeps.begin(),
                                                 loop.platform.eventLoop.sleeps.begin() + 3);
    // These come from the pacer: a frame ends at 1005 and the threshold is 1014, so the loop
    // sleeps 9 ms, then 1 ms at 1014 and at 1015, and the frame is due at 1016.
    EXPECT_EQ(firstSleeps, (std::vector<std::uint32_t>{9, 1, 1}));
}

TEST(MainLoop, EventsAreHandledBeforeADueFrame) {
    LoopFixture loop;
    std::vector<std::string> order;
    loop.platform.eventLoop.post([&] { order.push_back("event 1"); });
    loop.platform.eventLoop.post([&] { order.push_back("event 2"); });
    // The frame passed below sets Quit itself, so exactly one frame runs and the order shows both
    // posted events before it.
    loop.framesBeforeQuit = 1;
    runMainLoop({loop.runState, loop.pacer, loop.platform.eventLoop, loop.platform.clock, [&] {
                     order.push_back("frame");
                     loop.runState = RunState::Quit;
                 }});
    EXPECT_EQ(order, (std::vector<std::string>{"event 1", "event 2", "frame"}));
}

TEST(MainLoop, AnEventThatChangesTheRunStateEndsTheLoopBeforeTheNextFrame) {
    LoopFixture loop;
    loop.platform.eventLoop.post([&] { loop.runState = RunState::Restart; });
    // Restart is not Running, so the loop stops before any frame, yet the result is still a clean
    // end.
    EXPECT_TRUE(loop.run());
    EXPECT_TRUE(loop.frameTimes.empty());
}

TEST(MainLoop, AnErrorCodeFromAFrameEndsTheLoop) {
    LoopFixture loop;
    ::testing::internal::CaptureStderr();
    // A thrown int escapes the frame; runMainLoop catches it, writes it to stderr with the message
    // below and returns false instead of rethrowing.
    const bool clean = runMainLoop({loop.runState, loop.pacer, loop.platform.eventLoop,
                                    loop.platform.clock, [] { throw 42; }});
    EXPECT_FALSE(clean);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "エラー発生だ 42\n");
    // The failure leaves the run state as it was, so a caller cannot mistake an error for a Quit
    // or Restart request.
    EXPECT_EQ(loop.runState, RunState::Running);
}

}  // namespace
}  // namespace plimbo
