// Display modes through the X RandR extension: a full-screen start switches
// the screen to a size of exactly the window's (the colour depth stays),
// and restore() goes back to the size, rotation and rate the screen had.
// libXrandr is loaded when first needed; without it, or off X11, no mode
// is ever changed.
#pragma once

#include <memory>
#include <optional>
#include <span>

#include "platform/DisplayMode.h"

namespace plimbo::platform::qt {

struct ModeSize {
    int width = 0;
    int height = 0;
};

// The index of the size that is exactly width x height, or nothing.
std::optional<int> exactModeIndex(std::span<const ModeSize> sizes, int width, int height);

class XRandrDisplayModes final : public DisplayModes {
  public:
    XRandrDisplayModes();
    ~XRandrDisplayModes() override;
    XRandrDisplayModes(const XRandrDisplayModes&) = delete;
    XRandrDisplayModes& operator=(const XRandrDisplayModes&) = delete;

    bool switchTo(int width, int height) override;
    void restore() override;

  private:
    struct Library;
    std::unique_ptr<Library> library_;
    bool switched_ = false;
    int originalSize_ = 0;
    unsigned short originalRotation_ = 0;
    short originalRate_ = 0;
};

}  // namespace plimbo::platform::qt
