// Reads one animation curve from the rest of a data-file line: the key count
// N, N pairs (time, value), then N groups of four tangent numbers.
#pragma once

#include <cstdint>
#include <memory>

#include "data/TokenCursor.h"
#include "scene/ANIM.h"

namespace plimbo {

// How key values are converted when read.
enum class CurveConversion {
    plain,             // kept as read
    radiansToDegrees,  // single-precision conversion, 3.1415927 rad reads as 180
    oneMinus,          // 1 - value (transparency to alpha)
};

// A curve never holds more keys than this, whatever N says.
inline constexpr std::size_t kMaxCurveKeys = 1u << 20;

// Reads a curve from the cursor's line. N is truncated toward zero; a
// negative N gives a curve without keys. Of the tangent groups the first
// number goes to inAngles and the third to outAngles. Numbers missing at the
// end of the line read as 0. N is bounded by the words actually left on the
// line (a key needs at least its time there) and by kMaxCurveKeys, so a huge N
// cannot allocate without bound. The number of keys dropped that way goes to
// *droppedKeys when given (the caller reports it with its line number), else a
// warning goes to stderr.
std::unique_ptr<ANIM> readCurve(TokenCursor& cursor, CurveConversion conversion,
                                std::size_t* droppedKeys = nullptr);

}  // namespace plimbo
