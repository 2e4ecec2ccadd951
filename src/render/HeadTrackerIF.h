// What the renderer needs of the head tracker: whether it is connected, a
// fresh look at the infrared dots once per frame, the head position for the
// head-tracked view and the dots for the tracker overlay. WiiHeadTracker
// adapts the Wii Remote tracker; tests plug in fixed positions.
#pragma once

#include <cstddef>

#include "wii/WiiRemoteControl.h"

namespace plimbo {

class HeadTrackerIF {
  public:
    using Dot = WiiRemoteControl::Dot;
    static constexpr std::size_t kDotCount = WiiRemoteControl::NumDots;

    virtual ~HeadTrackerIF() = default;

    virtual bool connected() const = 0;
    // Takes the newest dots; false when not connected.
    virtual bool poll() = 0;
    // The head in units of the picture height; false (outputs untouched)
    // unless exactly two dots are seen.
    virtual bool headPosition(float& x, float& y, float& z) const = 0;
    // Copies dot `index` (below kDotCount) and returns its found flag.
    virtual bool dotAt(std::size_t index, Dot& dot) const = 0;
};

}  // namespace plimbo
