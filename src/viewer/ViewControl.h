// View and playback flags shared by loading, animation, rendering and the
// main window: the frame range of the data file, playing, picking, joint
// dragging and the mouse-follow state.
#pragma once

#include <cstdint>

namespace plimbo {

struct ViewControl {
    std::int32_t startFrame = 0;  // first frame of "time:"; the reference pose
    std::int32_t endFrame = 0;
    bool lightingOn = false;  // set once the model has a light
    bool playing = false;     // the animation clock runs
    bool fullscreen = false;
    bool actionSounds = false;   // start-up sets it
    std::int32_t pickMode = 0;   // 0 none, 1 right-click pick, 2 double-click pick
    std::int32_t dragState = 0;  // 0 none, else 1 + index of the picked mesh
    // Mouse follow: yaw the character turns towards, the last cursor position
    // and how many frames the cursor has rested there.
    double targetYaw = 0.0;
    std::int32_t lastCursorX = 0;
    std::int32_t lastCursorY = 0;
    std::int32_t stillCount = 0;
};

}  // namespace plimbo
