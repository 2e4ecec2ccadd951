#include "scene/ANIM.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "math/Angle.h"
#include "scene/FrameNumber.h"

namespace plimbo {

namespace {

constexpr std::size_t kNoKey = std::numeric_limits<std::size_t>::max();
// 0.1 rounded to a float, compared in double precision.
constexpr double kSampleDistance = 0.10000000149011612;
constexpr int kSamplesPerFrame = 20;

// Table index of a sample position, trunc(position + 0.5), or -1 when that
// is not an index of the table taken as unsigned (so negative ones are not).
std::int64_t tableIndex(double position, std::size_t size) {
    const double shifted = position + 0.5;
    // Truncation toward zero maps (-1, 0) to index 0.
    if (!(shifted > -1.0) || shifted >= static_cast<double>(size)) {
        return -1;
    }
    return static_cast<std::int64_t>(shifted);
}

// A sampled value as the table holds it. Out-of-range values (only a corrupt
// file has them) saturate instead of leaving float's range.
float tableValue(double value) {
    constexpr double kLargest = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(value, -kLargest, kLargest));
}

void storeIfInside(std::vector<float>& table, std::int64_t index, double value) {
    if (index >= 0 && static_cast<std::uint64_t>(index) < table.size()) {
        table[static_cast<std::size_t>(index)] = tableValue(value);
    }
}

struct BakeSampler {
    std::vector<float>& table;
    std::int64_t budget;

    // Samples the segment between two keys; false when the budget ran out.
    bool fillPair(double time0, double value0, double angle0, double time1, double value1,
                  double angle1) {
        const std::int64_t t0 = truncateFrame(time0);
        const std::int64_t t1 = truncateFrame(time1);
        if (t1 == t0 + 1) {
            storeIfInside(table, t0, value0);
            storeIfInside(table, t1, value1);
            return true;
        }
        if (t1 <= t0) {
            return true;
        }
        const std::int64_t span = t1 - t0;
        const double handle = static_cast<double>(span) / 3.0;
        const double a = degreesToRadians(angle0);
        const double b = degreesToRadians(angle1);
        const double x0 = static_cast<double>(t0);
        const double x1 = x0 + handle * std::cos(a);
        const double x3 = static_cast<double>(t1);
        const double x2 = x3 - handle * std::cos(b);
        const double y0 = value0;
        const double y1 = value0 + handle * std::sin(a);
        const double y3 = value1;
        const double y2 = value1 - handle * std::sin(b);
        const std::int64_t samples = kSamplesPerFrame * span;
        for (std::int64_t j = 0; j <= samples; ++j) {
            if (--budget < 0) {
                return false;
            }
            const double u = static_cast<double>(j) / static_cast<double>(samples);
            const double v = 1.0 - u;
            const double w0 = v * v * v;
            const double w1 = 3.0 * u * v * v;
            const double w2 = 3.0 * u * u * v;
            const double w3 = u * u * u;
            const double x = w0 * x0 + w1 * x1 + w2 * x2 + w3 * x3;
            const double y = w0 * y0 + w1 * y1 + w2 * y2 + w3 * y3;
            const std::int64_t k = tableIndex(x, table.size());
            if (k < 0) {
                break;
            }
            if (std::fabs(x - static_cast<double>(k)) < kSampleDistance) {
                table[static_cast<std::size_t>(k)] = tableValue(y);
            }
        }
        return true;
    }
};

}  // namespace

ANIM::ANIM(std::size_t keyCount)
    : keyTimes(keyCount, 0.0),
      keyValues(keyCount, 0.0),
      inAngles(keyCount, 0.0),
      outAngles(keyCount, 0.0) {}

std::size_t ANIM::keyCount() const {
    return std::min(keyTimes.size(), keyValues.size());
}

double ANIM::evaluate(std::int32_t frame) const {
    if (!bakedValues.empty() && static_cast<std::uint32_t>(frame) < bakedValues.size()) {
        return bakedValues[static_cast<std::uint32_t>(frame)];
    }
    const std::size_t count = keyCount();
    std::size_t below = kNoKey;
    std::size_t above = kNoKey;
    for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t time = truncateFrame(keyTimes[i]);
        if (time <= frame) {
            below = i;
        }
        if (above == kNoKey && time >= frame) {
            above = i;
        }
    }
    if (below == kNoKey) {
        return above == kNoKey ? 0.0 : keyValues[0];
    }
    if (above == kNoKey || above == below) {
        return keyValues[below];
    }
    const double span = keyTimes[above] - keyTimes[below];
    if (span == 0.0) {
        // Two keys at the same time (a step): interpolating would divide 0 by
        // 0. The later key in the list holds from its time on.
        return keyValues[below];
    }
    const double from = keyValues[below];
    const double fraction = (static_cast<double>(frame) - keyTimes[below]) / span;
    if (!std::isfinite(fraction)) {
        // A time that is not a number (or beyond any frame) in a corrupt
        // file: hold the earlier key rather than hand out NaN.
        return from;
    }
    return from + (keyValues[above] - from) * (static_cast<double>(frame) - keyTimes[below]) / span;
}

bool ANIM::bake(std::int32_t firstFrame, std::int32_t lastFrame) {
    if (lastFrame < 0 || lastFrame > kMaxBakedFrame) {
        std::fprintf(stderr, "curve not baked: last frame %d is outside 0..%d\n", lastFrame,
                     kMaxBakedFrame);
        return false;
    }
    // Baked into a copy so that a refused bake leaves the curve as it was.
    std::vector<float> table = bakedValues;
    table.resize(static_cast<std::size_t>(lastFrame) + 1, 0.0f);
    const std::size_t size = table.size();
    const std::size_t count = keyCount();

    if (count == 0) {
        for (std::int64_t i = std::max(firstFrame, 0); i < lastFrame; ++i) {
            table[static_cast<std::size_t>(i)] = 0.0f;
        }
    } else if (count == 1) {
        std::fill(table.begin(), table.end(), tableValue(keyValues[0]));
    } else {
        BakeSampler sampler{table, kSampleBudgetPerEntry * static_cast<std::int64_t>(size) +
                                       8 * static_cast<std::int64_t>(count)};
        auto angle = [this](std::size_t i) { return i < outAngles.size() ? outAngles[i] : 0.0; };
        for (std::size_t i = 0; i + 1 < count; ++i) {
            if (!sampler.fillPair(keyTimes[i], keyValues[i], angle(i), keyTimes[i + 1],
                                  keyValues[i + 1], angle(i + 1))) {
                std::fprintf(stderr,
                             "curve not baked: its %zu keys need too many samples for %zu "
                             "frames\n",
                             count, size);
                return false;
            }
        }
        for (std::size_t i = 0; i < size && static_cast<double>(i) < keyTimes[0]; ++i) {
            table[i] = tableValue(keyValues[0]);
        }
        // A last key before frame 0 holds over the whole table, as evaluate
        // would give it.
        const std::int64_t lastKeyFrame = std::max(truncateFrame(keyTimes[count - 1]), 0);
        for (std::int64_t i = lastKeyFrame; i <= lastFrame; ++i) {
            table[static_cast<std::size_t>(i)] = tableValue(keyValues[count - 1]);
        }
    }
    bakedValues = std::move(table);
    return true;
}

double evaluateOr(const ANIM* curve, std::int32_t frame, double missing) {
    return curve != nullptr ? curve->evaluate(frame) : missing;
}

}  // namespace plimbo
