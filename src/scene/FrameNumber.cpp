/*
 * Saturating conversions from double frames to int32 frames.
 */
#include "scene/FrameNumber.h"

#include <cmath>
#include <limits>

namespace plimbo {

std::int32_t truncateFrame(double frame) {
    if (std::isnan(frame)) {
        return 0;
    }
    constexpr double kMin = std::numeric_limits<std::int32_t>::min();
    constexpr double kMax = std::numeric_limits<std::int32_t>::max();
    if (frame <= kMin) {
        return std::numeric_limits<std::int32_t>::min();
    }
    if (frame >= kMax) {
        return std::numeric_limits<std::int32_t>::max();
    }
    // The cast truncates toward zero: -2.7 gives -2.
    return static_cast<std::int32_t>(frame);
}

std::int32_t roundFrame(double clockFrame) {
    // Adding 0.5 and then truncating rounds half up for positive frames (2.5 gives 3), but -2.5
    // gives -2.
    return truncateFrame(clockFrame + 0.5);
}

}  // namespace plimbo
