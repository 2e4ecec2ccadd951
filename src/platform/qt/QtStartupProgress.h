// The start-up progress window: a small top-most tool window with one
// progress bar, shown while the data file loads on a worker thread.
#pragma once

#include "platform/StartupProgress.h"

namespace plimbo::platform::qt {

class QtStartupProgress final : public StartupProgress {
  public:
    void runWhile(const std::function<void()>& work,
                  const std::function<ProgressState()>& poll) override;
};

}  // namespace plimbo::platform::qt
