/*
 * Passes the attached window's frame rectangle and pointer position to followMouse, updating the
 * scene's rotation.
 */
#include "app/FollowMouseHook.h"

#include "app/FollowMouse.h"
#include "render/SceneState.h"

namespace plimbo {

void FollowMouseHook::followMouse(SceneState& scene) {
    if (window_ == nullptr) {
        return;
    }
    plimbo::followMouse(FollowMouseInput{window_->frameRect(), window_->cursorPosition()},
                        scene.viewControl, scene.rotX, scene.rotY, random_);
}

}  // namespace plimbo
