// Where a finished frame goes: the per-pixel-alpha main window. The renderer
// hands over the read-back image only when something changed; the window
// keeps showing the previous one otherwise.
#pragma once

#include <cstdint>

namespace plimbo::platform {

class FramePresenter {
  public:
    virtual ~FramePresenter() = default;

    // `bgraBottomUp` holds width x height pixels of 4 bytes (blue, green,
    // red, alpha), colour premultiplied by alpha, the bottom row first. It
    // stays valid only during the call. `constantAlpha` scales the whole
    // image's opacity on top of the per-pixel alpha (255: fully opaque).
    virtual void present(const std::uint8_t* bgraBottomUp, int width, int height,
                         std::uint8_t constantAlpha) = 0;
};

}  // namespace plimbo::platform
