// The platform services that the core is given at start. The core never
// creates platform objects itself; the entry point (or a test) builds one
// backend and hands its services over in this bundle.
#pragma once

#include "platform/Clock.h"
#include "platform/EventLoop.h"
#include "platform/MessageBox.h"
#include "platform/Random.h"
#include "platform/Screen.h"
#include "platform/StartupProgress.h"

namespace plimbo::platform {

struct Services {
    Clock& clock;
    WallClock& wallClock;
    EventLoop& eventLoop;
    Random& random;
    MessageBoxService& messageBox;
    Screen& screen;
    StartupProgress& startupProgress;
};

}  // namespace plimbo::platform
