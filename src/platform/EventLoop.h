// The main loop's view of the platform's event queue. dispatchPending() hands
// every waiting window-system event to its handler and says whether there was
// any; sleepMs() waits at most the given time and returns early when an event
// arrives, so a paced loop never busy-waits and input is never delayed.
#pragma once

#include <cstdint>

namespace plimbo::platform {

class EventLoop {
  public:
    virtual ~EventLoop() = default;
    virtual bool dispatchPending() = 0;
    virtual void sleepMs(std::uint32_t ms) = 0;
};

}  // namespace plimbo::platform
