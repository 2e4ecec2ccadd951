// Driver time for tests: a sleep moves the clock on at once and takes a fifth
// of its length in real time, so the driver's waits keep their order and
// leave its threads time to run, but a connection takes milliseconds.
// advance() moves the clock without sleeping.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

#include "wii/WiimoteTimer.h"

namespace plimbo::testing {

class ScaledTimer final : public WiimoteTimer {
  public:
    std::uint32_t nowMs() const override { return now_.load(); }
    void sleepMs(std::uint32_t ms) override {
        now_ += ms;
        std::this_thread::sleep_for(std::chrono::microseconds(200) * ms);
    }
    void advance(std::uint32_t ms) { now_ += ms; }

  private:
    std::atomic<std::uint32_t> now_{0xFFFFF000u};  // wraps soon: stamps compare by subtraction
};

}  // namespace plimbo::testing
