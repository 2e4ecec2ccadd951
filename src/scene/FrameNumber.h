// Conversions from the double frame numbers of curves and of the animation
// clock to the integer frames that curve lookups and tables use.
#pragma once

#include <cstdint>

namespace plimbo {

// A key time or frame truncated toward zero. Values beyond the 32-bit range
// saturate and NaN gives 0, so corrupt key times cannot cause undefined
// conversions; every real frame number is far inside the range.
std::int32_t truncateFrame(double frame);

// The integer frame of one rendered frame: trunc(clockFrame + 0.5), saturated
// like truncateFrame.
std::int32_t roundFrame(double clockFrame);

}  // namespace plimbo
