#include "app/FramePacer.h"

#include <gtest/gtest.h>

namespace plimbo {
namespace {

TEST(FrameTiming, PairsOfEveryFrameRate) {
    struct Case {
        std::uint32_t fps, interval, threshold;
    };
    const Case cases[] = {{10, 100, 89}, {15, 66, 59}, {20, 50, 44},
                          {25, 40, 35},  {30, 33, 29}, {60, 16, 14}};
    for (const auto& c : cases) {
        const FrameTiming timing = frameTimingFor(c.fps);
        EXPECT_EQ(timing.interval, c.interval) << c.fps;
        EXPECT_EQ(timing.threshold, c.threshold) << c.fps;
    }
}

TEST(FramePacer, SleepsTheRestBelowTheThresholdThenOneMillisecond) {
    FramePacer pacer;
    pacer.setTiming(frameTimingFor(60));
    pacer.frameDone(1000, 1000);
    EXPECT_EQ(pacer.sleepBeforeFrame(1005), 9u);
    EXPECT_EQ(pacer.sleepBeforeFrame(1014), 1u);
    EXPECT_EQ(pacer.sleepBeforeFrame(1015), 1u);
    EXPECT_EQ(pacer.sleepBeforeFrame(1016), std::nullopt);
}

TEST(FramePacer, TheFirstFrameIsDueAtOnce) {
    FramePacer pacer;
    EXPECT_EQ(pacer.sleepBeforeFrame(123456), std::nullopt);
}

TEST(FramePacer, OverrunsDropWholeIntervals) {
    FramePacer pacer;
    pacer.setTiming({100, 89});
    // 2.5 intervals: the next frame is due half an interval after this one ended.
    pacer.frameDone(1000, 1250);
    EXPECT_EQ(pacer.lastFrameTime(), 1200u);
    EXPECT_EQ(pacer.sleepBeforeFrame(1250), 39u);
    // 95 % of an interval: timed from the end, a full interval later.
    pacer.frameDone(2000, 2095);
    EXPECT_EQ(pacer.lastFrameTime(), 2095u);
    // A quick frame is timed from its start.
    pacer.frameDone(3000, 3010);
    EXPECT_EQ(pacer.lastFrameTime(), 3000u);
}

TEST(FramePacer, StampsWrapAround) {
    FramePacer pacer;
    pacer.setTiming(frameTimingFor(60));
    pacer.frameDone(0xFFFFFFF8u, 0xFFFFFFFAu);
    EXPECT_EQ(pacer.sleepBeforeFrame(2u), 4u);  // 10 ms elapsed across the wrap
    EXPECT_EQ(pacer.sleepBeforeFrame(8u), std::nullopt);
}

}  // namespace
}  // namespace plimbo
