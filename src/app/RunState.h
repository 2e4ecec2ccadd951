// What the window build loop does next.
#pragma once

#include <cstdint>

namespace plimbo {

enum class RunState : std::int32_t {
    Running = 0,  // the main loop runs
    Restart = 1,  // leave the loop, tear the window down and build it again
    Quit = 2,     // leave the program
};

}  // namespace plimbo
