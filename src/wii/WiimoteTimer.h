// The driver's time: a millisecond stamp for the periodic status request and
// the connection probe, and sleeping between commands. Injectable so that
// tests can run the driver's waits on a faster clock; the system timer is
// the real one. Used from the driver's threads at once, so thread-safe.
#pragma once

#include <cstdint>

namespace plimbo {

class WiimoteTimer {
  public:
    virtual ~WiimoteTimer() = default;
    // Monotonic milliseconds that wrap at 32 bits; compare by unsigned
    // subtraction only.
    virtual std::uint32_t nowMs() const = 0;
    virtual void sleepMs(std::uint32_t ms) = 0;

    // steady_clock and this_thread::sleep_for.
    static WiimoteTimer& system();
};

}  // namespace plimbo
