// Changing the screen's display mode for a full-screen start, and going back
// to the mode the screen had before.
#pragma once

namespace plimbo::platform {

class DisplayModes {
  public:
    virtual ~DisplayModes() = default;
    // Switches to a mode of exactly width x height at the current colour
    // depth. False, with nothing changed, when the screen has no such mode
    // or refuses it.
    virtual bool switchTo(int width, int height) = 0;
    // Back to the mode before the first successful switchTo; nothing when
    // there was none.
    virtual void restore() = 0;
};

}  // namespace plimbo::platform
