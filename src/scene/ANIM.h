// An animation curve: keys on the character's one timeline of frames, read
// from the data file or built from a feed, optionally baked into one value
// per frame so that the joint pass and the deformation look values up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plimbo {

struct ANIM {
    // Bakes whose last frame lies above this are refused (nine hours at 30
    // frames per second; a larger table would only come from a corrupt file).
    static constexpr std::int32_t kMaxBakedFrame = 1'000'000;
    // A bake stops and is refused after this many curve samples per table
    // entry (twenty per frame, eight times over): only keys far outside the
    // table or folded back on themselves need more.
    static constexpr std::int64_t kSampleBudgetPerEntry = 160;

    std::vector<double> keyTimes;   // frames
    std::vector<double> keyValues;  // after the reading conversion
    std::vector<double> inAngles;   // degrees, kept as read; nothing uses them
    std::vector<double> outAngles;  // degrees, both Bezier handles of a segment
    // One per frame from 0, empty until baked. Floats: a value per frame of
    // every animated channel adds up, and float's seven digits are far below
    // what a joint angle, an offset or a colour can show.
    std::vector<float> bakedValues;

    ANIM() = default;
    // keyCount keys, every list entry 0.
    explicit ANIM(std::size_t keyCount);

    // The keys that have both a time and a value.
    std::size_t keyCount() const;

    // The value at an integer frame: the baked entry when the frame is inside
    // the table (a negative frame never is), otherwise the keys' linear
    // interpolation with key times truncated for finding the neighbours. A
    // curve without keys gives 0.
    double evaluate(std::int32_t frame) const;

    // Fills bakedValues for frames 0 to lastFrame by sampling each pair of
    // consecutive keys as a cubic Bezier curve (twenty samples per frame,
    // tangents from outAngles). Entries that exist keep their value unless the
    // bake rewrites them. Returns false, with a warning on stderr and the curve
    // unchanged, when lastFrame is below 0 or above kMaxBakedFrame or the
    // sample budget runs out.
    bool bake(std::int32_t firstFrame, std::int32_t lastFrame);
};

// The curve's value at frame, or `missing` when there is no curve.
double evaluateOr(const ANIM* curve, std::int32_t frame, double missing);

}  // namespace plimbo
