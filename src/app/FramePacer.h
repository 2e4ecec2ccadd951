// Frame pacing of the main loop on wrapping 32-bit millisecond stamps. Before
// a frame is due the loop sleeps the whole remaining time below the sleep
// threshold, then 1 ms steps up to the interval, so a coarse sleep cannot
// make a frame late by a whole tick. A frame that overruns drops the whole
// intervals it missed instead of rendering frames back to back.
#pragma once

#include <cstdint>
#include <optional>

namespace plimbo {

struct FrameTiming {
    std::uint32_t interval = 16;   // ms per frame
    std::uint32_t threshold = 14;  // below this much elapsed time, sleep the rest
};

// The timing of a rate in frames per second: interval = 1000 / fps and
// threshold = interval * 0.9 with 0.9 in single precision, truncated
// (10 fps 100/89, 15 fps 66/59, 20 fps 50/44, 25 fps 40/35, 30 fps 33/29,
// 60 fps 16/14).
FrameTiming frameTimingFor(std::uint32_t fps);

class FramePacer {
  public:
    // How long to sleep before the next frame, or nothing when it is due now.
    std::optional<std::uint32_t> sleepBeforeFrame(std::uint32_t now) const;

    // Records a frame that started at `start` and ended at `end`.
    void frameDone(std::uint32_t start, std::uint32_t end);

    void setTiming(FrameTiming timing) { timing_ = timing; }
    const FrameTiming& timing() const { return timing_; }
    std::uint32_t lastFrameTime() const { return lastFrameTime_; }

  private:
    FrameTiming timing_;
    std::uint32_t lastFrameTime_ = 0;  // the first frame is due at once
};

}  // namespace plimbo
