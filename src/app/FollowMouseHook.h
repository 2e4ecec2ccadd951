// The renderer's mouse-follow hook, run at the start of each frame while the
// "mouse_trace" setting is on: followMouse with the character window's
// rectangle and the pointer's position, on the scene's rotation.
#pragma once

#include "platform/MainWindow.h"
#include "platform/Random.h"
#include "render/MouseFollowIF.h"

namespace plimbo {

class FollowMouseHook final : public MouseFollowIF {
  public:
    // `random` must outlive the hook.
    explicit FollowMouseHook(platform::Random& random) : random_(random) {}

    // The window to follow from, or null (between two windows: nothing happens).
    void attach(const platform::MainWindow* window) { window_ = window; }

    void followMouse(SceneState& scene) override;

  private:
    platform::Random& random_;
    const platform::MainWindow* window_ = nullptr;
};

}  // namespace plimbo
