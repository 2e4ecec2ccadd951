/*
 * Converts authored key maps into Curve keys and evaluates them two ways: by linear interpolation
 * between the bracketing keys, and as a per-frame table baked from cubic Bezier segments shaped by
 * each key's outgoing angle. Channel keeps its keys in a map, so toCurve emits them in frame
 * order, which evaluateKeys and bake rely on. formatCurve then writes the keys as text.
 */
#include "Curve.h"

#include <cmath>
#include <cstdio>

#include "Format.h"
#include "StableMath.h"

namespace plimbo::makedefault {

// below ends as the last key at or before frame, and above as the first key at or after it.
// Example: keys (1, 0) and (11, 10) at frame 6 give 0 + 10 * 5 / 10 = 5.
double Curve::evaluateKeys(int frame) const {
    const CurveKey* below = nullptr;
    const CurveKey* above = nullptr;
    for (const auto& key : keys) {
        const auto t = static_cast<long>(key.time);
        if (t <= frame) {
            below = &key;
        }
        if (t >= frame && above == nullptr) {
            above = &key;
        }
    }
    // Before the first key the first value holds; with no keys at all the result is 0.
    if (below == nullptr) {
        return above == nullptr ? 0.0 : keys.front().value;
    }
    // Past the last key, or exactly on a key (both pointers then land on it), the key's own value
    // is returned.
    if (above == nullptr || above == below) {
        return below->value;
    }
    return below->value +
           (above->value - below->value) * (frame - below->time) / (above->time - below->time);
}

// The table is indexed by frame from 0 to lastFrame. Each key pair becomes a Bezier sampled 20
// times per frame of span, and a sample is stored only when its x lies near a whole frame.
std::vector<double> Curve::bake(int firstFrame, int lastFrame) const {
    std::vector<double> table(static_cast<std::size_t>(lastFrame) + 1, 0.0);
    if (keys.empty()) {
        return table;
    }
    if (keys.size() == 1) {
        for (auto& entry : table) {
            entry = keys[0].value;
        }
        return table;
    }
    (void)firstFrame;
    const auto size = static_cast<long>(table.size());
    for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
        const long t0 = static_cast<long>(keys[i].time);
        const long t1 = static_cast<long>(keys[i + 1].time);
        const double y0 = keys[i].value;
        const double y1 = keys[i + 1].value;
        // Adjacent frames have nothing in between, so both values are written directly.
        if (t1 == t0 + 1) {
            if (t0 >= 0 && t0 < size) {
                table[t0] = y0;
            }
            if (t1 >= 0 && t1 < size) {
                table[t1] = y1;
            }
            continue;
        }
        if (t1 <= t0) {
            continue;
        }
        const long n = t1 - t0;
        // Inner control points lie a third of the span along x, tilted by the angles. Keys at 1
        // and 4 with angle 0 give p1 = (2, y0) and p2 = (3, y1).
        const double h = static_cast<double>(n) / 3.0;
        const double a =
            static_cast<float>(static_cast<float>(keys[i].outAngle) * 3.1415927410125732 / 180.0);
        const double b = static_cast<float>(static_cast<float>(keys[i + 1].outAngle) *
                                            3.1415927410125732 / 180.0);
        const double p1x = t0 + h * std::cos(a);
        const double p1y = y0 + h * std::sin(a);
        const double p2x = t1 - h * std::cos(b);
        const double p2y = y1 - h * std::sin(b);
        const long samples = 20 * n;
        for (long j = 0; j <= samples; ++j) {
            const double u = static_cast<double>(j) / static_cast<double>(samples);
            const double w0 = (1 - u) * (1 - u) * (1 - u);
            const double w1 = 3 * u * (1 - u) * (1 - u);
            const double w2 = 3 * u * u * (1 - u);
            const double w3 = u * u * u;
            const double x = w0 * t0 + w1 * p1x + w2 * p2x + w3 * t1;
            const double y = w0 * y0 + w1 * p1y + w2 * p2y + w3 * y1;
            // The first sample whose rounded frame falls outside the table ends this segment.
            const long k = static_cast<long>(x + 0.5);
            if (k < 0 || k >= size) {
                break;
            }
            if (std::fabs(x - static_cast<double>(k)) < 0.10000000149011612) {
                table[k] = y;
            }
        }
    }
    // Frames before the first key hold its value, which fills frame 0 when the first key is at
    // frame 1.
    for (long i = 0; i < size && static_cast<double>(i) < keys[0].time; ++i) {
        table[i] = keys[0].value;
    }
    // Frames from the last key on hold its value, overwriting any samples left there.
    for (long i = static_cast<long>(keys.back().time); i >= 0 && i < size; ++i) {
        table[i] = keys.back().value;
    }
    return table;
}

// A later key at the same frame replaces the earlier one, including the constructor's rest key at
// frame 1.
void Channel::key(int frame, double value, Tangent tangent) {
    keys_[frame] = Key{value, tangent};
}

// Smooth keys with neighbours on both sides take the slope through those neighbours, in degrees;
// every other key gets 0. Neighbours (1, 0) and (5, 8) give slope 2, about 63.43 degrees.
Curve Channel::toCurve() const {
    Curve curve;
    std::vector<std::pair<int, Key>> ordered(keys_.begin(), keys_.end());
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        double angle = 0.0;
        if (ordered[i].second.tangent == Tangent::Smooth && i > 0 && i + 1 < ordered.size()) {
            const double slope = (ordered[i + 1].second.value - ordered[i - 1].second.value) /
                                 (ordered[i + 1].first - ordered[i - 1].first);
            angle = stableAtan(slope) * 180.0 / kPi;
        }
        curve.keys.push_back(
            {static_cast<double>(ordered[i].first), ordered[i].second.value, angle});
    }
    return curve;
}

// The angle is written twice per key, each copy followed by 1, and it is not scaled by valueScale.
std::string formatCurve(const Curve& curve, double valueScale) {
    std::string text = std::to_string(curve.keys.size());
    for (const auto& key : curve.keys) {
        text += ' ' + formatNumber(key.time, 0) + ' ' + formatNumber(key.value * valueScale, 6);
    }
    for (const auto& key : curve.keys) {
        const std::string angle = formatNumber(key.outAngle, 4);
        text += ' ' + angle + " 1 " + angle + " 1";
    }
    return text;
}

}  // namespace plimbo::makedefault
