// Makes the balloon's pair of windows. They start hidden and report their
// events to `events`, which must outlive them.
#pragma once

#include <memory>

#include "platform/BalloonWindowEvents.h"
#include "platform/BalloonWindows.h"

namespace plimbo::platform {

class WindowHandle;

class BalloonWindowFactory {
  public:
    virtual ~BalloonWindowFactory() = default;
    // `owner` is the character's window (may be null); the balloon stays above
    // it. Null when the windows cannot be made: the balloon then shows nothing.
    virtual std::unique_ptr<BalloonWindows> createBalloonWindows(WindowHandle* owner,
                                                                 BalloonWindowEvents& events) = 0;
};

}  // namespace plimbo::platform
