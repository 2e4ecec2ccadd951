// The speech balloon's two borderless windows as the core sees them: the body
// (a white rounded rectangle with the text) and the 32 x 32 tail below it,
// both above the character's window, without taskbar entries, and
// transparent outside their shapes. Positions are screen pixels.
#pragma once

#include <cstdint>

#include "platform/BalloonPicture.h"

namespace plimbo::platform {

// Which tail picture shows: pointing down to the right (the balloon stands
// left of the character) or its mirror image, pointing down to the left.
enum class BalloonTailSide { ToRight, ToLeft };

class BalloonWindows {
  public:
    // Closes both windows and stops the timer.
    virtual ~BalloonWindows() = default;
    virtual void moveBody(int x, int y) = 0;  // keeps the size
    virtual void setBodyGeometry(int x, int y, int width, int height) = 0;
    virtual void moveTail(int x, int y) = 0;
    // Repaints the tail with the given picture.
    virtual void paintTail(BalloonTailSide side) = 0;
    // Replaces what the body shows and repaints it.
    virtual void paintBody(const BalloonPicture& picture) = 0;
    virtual void showBody() = 0;
    virtual void showTail() = 0;
    virtual void hideBoth() = 0;
    // (Re)starts the one timer: BalloonWindowEvents::balloonTimer after
    // `periodMs`, and every `periodMs` from then on until restarted.
    virtual void restartTimer(std::uint32_t periodMs) = 0;
};

}  // namespace plimbo::platform
