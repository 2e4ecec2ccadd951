// The start-up progress window. runWhile() runs `work` (the data-file load)
// away from the user-interface thread while a small window shows the bar;
// every 100 ms it calls `poll`, sets the bar to the percentage and closes the
// window once `poll` reports that loading is over. It returns when both the
// work and the window are done.
#pragma once

#include <functional>

namespace plimbo::platform {

struct ProgressState {
    bool loading = true;
    int percent = 0;
};

class StartupProgress {
  public:
    virtual ~StartupProgress() = default;
    virtual void runWhile(const std::function<void()>& work,
                          const std::function<ProgressState()>& poll) = 0;
};

}  // namespace plimbo::platform
