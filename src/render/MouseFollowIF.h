// The mouse-follow step that turns the character towards the pointer. The
// main window implements it (it needs the window and cursor positions); the
// renderer runs it at the start of each frame's projection while the
// "mouse_trace" setting is on.
#pragma once

namespace plimbo {

struct SceneState;

class MouseFollowIF {
  public:
    virtual ~MouseFollowIF() = default;

    // Updates rotX, rotY and the mouse-follow fields of the view control.
    virtual void followMouse(SceneState& scene) = 0;
};

}  // namespace plimbo
