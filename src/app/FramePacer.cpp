#include "app/FramePacer.h"

namespace plimbo {

FrameTiming frameTimingFor(std::uint32_t fps) {
    FrameTiming timing;
    timing.interval = fps == 0 ? 1000u : 1000u / fps;
    // 0.9 is a float constant, but the product is formed in wider precision:
    // 0.9f is slightly below 0.9, so 100 ms gives 89, not 90.
    timing.threshold = static_cast<std::uint32_t>(static_cast<double>(timing.interval) *
                                                  static_cast<double>(0.9f));
    return timing;
}

std::optional<std::uint32_t> FramePacer::sleepBeforeFrame(std::uint32_t now) const {
    const std::uint32_t elapsed = now - lastFrameTime_;
    if (elapsed >= timing_.interval) {
        return std::nullopt;
    }
    return elapsed >= timing_.threshold ? 1u : timing_.threshold - elapsed;
}

void FramePacer::frameDone(std::uint32_t start, std::uint32_t end) {
    std::uint32_t spent = end - start;
    lastFrameTime_ = start;
    if (spent > timing_.interval && timing_.interval > 0) {
        lastFrameTime_ = start + (spent - spent % timing_.interval);
        spent = end - lastFrameTime_;
    }
    if (spent > timing_.threshold) {
        lastFrameTime_ += spent;
    }
}

}  // namespace plimbo
