// The main loop's access to Qt's event queue: dispatch what is waiting, or
// wait at most a given time for something to arrive.
#pragma once

#include "platform/EventLoop.h"

namespace plimbo::platform::qt {

class QtEventLoop final : public EventLoop {
  public:
    bool dispatchPending() override;
    void sleepMs(std::uint32_t ms) override;
};

}  // namespace plimbo::platform::qt
