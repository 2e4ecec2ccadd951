// The paced main loop: waiting window-system events are always handled
// first; a frame is rendered only when it is due at the chosen rate, and the
// loop sleeps (waking early for input) in between. It runs until the run
// state leaves Running.
#pragma once

#include <functional>

#include "app/FramePacer.h"
#include "app/RunState.h"
#include "platform/Clock.h"
#include "platform/EventLoop.h"

namespace plimbo {

struct MainLoopParts {
    const RunState& runState;
    FramePacer& pacer;
    platform::EventLoop& events;
    const platform::Clock& clock;
    // One frame: the end-of-action check and the rendering. An int thrown
    // from it is an error code: the loop writes "エラー発生だ <code>" to the
    // standard error stream and ends as if the run state had changed.
    std::function<void()> frame;
};

// Returns false when a frame ended the loop with an error code.
bool runMainLoop(MainLoopParts parts);

}  // namespace plimbo
