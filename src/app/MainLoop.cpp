/*
 * Each pass does one thing: dispatches waiting events, sleeps for the pacer's remaining time, or
 * renders a frame. The frame is timed from the clock reads just before and after it.
 */
#include "app/MainLoop.h"

#include <cstdio>

namespace plimbo {

bool runMainLoop(MainLoopParts parts) {
    while (parts.runState == RunState::Running) {
        if (parts.events.dispatchPending()) {
            continue;
        }
        if (const auto sleep = parts.pacer.sleepBeforeFrame(parts.clock.nowMs())) {
            parts.events.sleepMs(*sleep);
            continue;
        }
        const std::uint32_t start = parts.clock.nowMs();
        try {
            parts.frame();
        } catch (const int code) {
            std::fprintf(stderr, "エラー発生だ %d\n", code);
            return false;
        }
        parts.pacer.frameDone(start, parts.clock.nowMs());
    }
    return true;
}

}  // namespace plimbo
