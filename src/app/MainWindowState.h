// The parts of the viewer that the character window's event handling reads
// and changes, by reference: the view flags, the mouse state, the
// character's rotation, the joint being edited, the animation clock, the
// sounds, the window position and the run state.
#pragma once

#include <cstdint>

#include "app/RunState.h"
#include "viewer/MouseState.h"
#include "viewer/ViewControl.h"
#include "viewer/ViewerGeometry.h"

namespace plimbo {

class AnimationManager;
class CharacterModel;
struct SoundBank;

struct MainWindowState {
    ViewControl& view;
    MouseState& mouse;
    float& rotX;  // pitch, degrees
    float& rotY;  // yaw, degrees
    // The free axes of the selected joint (the renderer sets them with the pick).
    const std::int32_t& dragAxes;
    CharacterModel& model;
    AnimationManager& animation;
    SoundBank& sounds;
    WindowPosition& windowPosition;
    RunState& runState;
};

}  // namespace plimbo
