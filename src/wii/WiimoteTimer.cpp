/*
 * Supplies the shared real timer: steady_clock milliseconds cut to 32 bits, and thread sleeps,
 * from one function-local instance.
 */
#include "wii/WiimoteTimer.h"

#include <chrono>
#include <thread>

namespace plimbo {
namespace {

class SystemWiimoteTimer final : public WiimoteTimer {
  public:
    std::uint32_t nowMs() const override {
        const auto since = std::chrono::steady_clock::now().time_since_epoch();
        // Keeps only the low 32 bits, so the stamp wraps about every 49.7 days.
        return static_cast<std::uint32_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
    }
    void sleepMs(std::uint32_t ms) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
};

}  // namespace

WiimoteTimer& WiimoteTimer::system() {
    static SystemWiimoteTimer timer;
    return timer;
}

}  // namespace plimbo
