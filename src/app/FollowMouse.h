// The mouse-follow step run at the start of every frame while the
// "mouse_trace" setting is on: the character turns a tenth of the remaining
// way towards the pointer each frame, pitches with the pointer's height, and
// once the pointer has rested for more than 300 frames now and then looks
// somewhere at random by itself.
#pragma once

#include <cstdint>

#include "platform/MainWindowGeometry.h"
#include "platform/Random.h"
#include "viewer/ViewControl.h"

namespace plimbo {

struct FollowMouseInput {
    platform::WindowRect window;  // the character's window on the screen
    platform::ScreenPoint cursor;
};

// Frames the pointer must rest before the character may look around.
inline constexpr std::int32_t kFollowRestFrames = 300;
// The pitch follows the pointer's height within these degrees.
inline constexpr float kFollowPitchLimit = 20.0f;

// Updates the mouse-follow fields of `view` (target yaw, last cursor, still
// count) and the character's pitch `rotX` and yaw `rotY` (degrees).
void followMouse(const FollowMouseInput& input, ViewControl& view, float& rotX, float& rotY,
                 platform::Random& random);

}  // namespace plimbo
