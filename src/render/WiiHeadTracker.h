// The Wii Remote head tracker seen through the renderer's HeadTrackerIF.
// Holds the tracker by reference; the viewer owns it.
#pragma once

#include "render/HeadTrackerIF.h"
#include "wii/WiiRemoteControl.h"

namespace plimbo {

class WiiHeadTracker final : public HeadTrackerIF {
  public:
    explicit WiiHeadTracker(WiiRemoteControl& tracker) : tracker_(tracker) {}

    bool connected() const override { return tracker_.connected(); }
    bool poll() override { return tracker_.poll(); }
    bool headPosition(float& x, float& y, float& z) const override {
        return tracker_.headPosition(x, y, z);
    }
    bool dotAt(std::size_t index, Dot& dot) const override {
        return index < kDotCount && tracker_.dotAt(index, dot);
    }

  private:
    WiiRemoteControl& tracker_;
};

}  // namespace plimbo
