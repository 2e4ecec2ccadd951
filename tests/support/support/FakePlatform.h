// Fakes of the platform interfaces for headless tests: time that moves only
// when the test moves it, a scripted random generator, message boxes that
// are recorded and answered from a script.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/Services.h"

namespace plimbo::testing {

class FakeClock final : public platform::Clock {
  public:
    std::uint32_t nowMs() const override { return now; }
    void advance(std::uint32_t ms) { now += ms; }
    std::uint32_t now = 1000;
};

class FakeWallClock final : public platform::WallClock {
  public:
    std::int64_t secondsSinceEpoch() const override { return seconds; }
    platform::LocalTime localTime() const override { return time; }
    std::int64_t seconds = 1'700'000'000;
    platform::LocalTime time{12, 0};
};

// Sleeping advances the fake clock; `onDispatch` stands in for event
// handlers and runs once per queued event.
class FakeEventLoop final : public platform::EventLoop {
  public:
    explicit FakeEventLoop(FakeClock& clock) : clock_(clock) {}
    bool dispatchPending() override;
    void sleepMs(std::uint32_t ms) override;
    void post(std::function<void()> event) { queue.push_back(std::move(event)); }

    std::deque<std::function<void()>> queue;
    std::vector<std::uint32_t> sleeps;
    // Called before each sleep; lets a test inject events "during" a sleep.
    std::function<void(std::uint32_t)> onSleep;

  private:
    FakeClock& clock_;
};

// Plays back `script` in a loop; without a script, a fixed linear
// congruential sequence.
class FakeRandom final : public platform::Random {
  public:
    void seed(std::uint32_t value) override {
        seeds.push_back(value);
        state = value;
    }
    int next() override;
    std::vector<int> script;
    std::size_t position = 0;
    std::uint32_t state = 1;
    std::vector<std::uint32_t> seeds;
};

class FakeMessageBox final : public platform::MessageBoxService {
  public:
    platform::MessageResult show(const platform::MessageBoxRequest& request) override;
    std::vector<platform::MessageBoxRequest> shown;
    std::deque<platform::MessageResult> answers;  // empty: answer Ok
};

// One primary monitor of `size` at the origin, unless a test lays out
// monitors of its own; `changed` plays a monitor added, removed or resized.
class FakeScreen final : public platform::Screen {
  public:
    platform::ScreenSize primarySize() const override { return size; }
    std::vector<platform::Monitor> monitors() const override {
        return layout.empty() ? Screen::monitors() : layout;
    }
    void setChangeListener(std::function<void()> listener) override {
        changeListener = std::move(listener);
    }
    void changed() const {
        if (changeListener) {
            changeListener();
        }
    }
    platform::ScreenSize size{1024, 768};
    std::vector<platform::Monitor> layout;
    std::function<void()> changeListener;
};

// Runs the work inline and polls once afterwards, as the real window would
// at its last tick.
class FakeStartupProgress final : public platform::StartupProgress {
  public:
    void runWhile(const std::function<void()>& work,
                  const std::function<platform::ProgressState()>& poll) override;
    std::vector<platform::ProgressState> polled;
    int runs = 0;
};

// One of each fake, wired into a Services bundle.
struct FakePlatform {
    FakeClock clock;
    FakeWallClock wallClock;
    FakeEventLoop eventLoop{clock};
    FakeRandom random;
    FakeMessageBox messageBox;
    FakeScreen screen;
    FakeStartupProgress startupProgress;
    platform::Services services{clock,      wallClock, eventLoop,      random,
                                messageBox, screen,    startupProgress};
};

}  // namespace plimbo::testing
