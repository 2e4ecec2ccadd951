// What the balloon's windows report to the object that owns them. Every call
// comes on the user-interface thread, from inside event dispatch.
#pragma once

#include "platform/BalloonKeyEvent.h"

namespace plimbo::platform {

enum class BalloonMouseButton { Left, Right };

class BalloonWindowEvents {
  public:
    virtual ~BalloonWindowEvents() = default;
    // The body repainted itself from the last picture.
    virtual void balloonPainted() = 0;
    // The timer started by BalloonWindows::restartTimer ran out.
    virtual void balloonTimer() = 0;
    virtual void balloonKey(const BalloonKeyEvent& key) = 0;
    virtual void balloonDoubleClicked(BalloonMouseButton button) = 0;
};

}  // namespace plimbo::platform
