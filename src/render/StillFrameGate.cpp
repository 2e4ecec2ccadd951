/*
 * Decides for each frame whether a stopped animation can skip drawing. frameNeeded compares the
 * current scene and inputs with what frameDrawn recorded, so frameDrawn has to follow every frame
 * that ran.
 */
#include "render/StillFrameGate.h"

namespace plimbo {

StillFrameGate::Animation StillFrameGate::animationOf(const SceneState& scene) {
    const AnimationManager& animation = scene.animation;
    // playCalls is compared too, so a new action with the same frames still counts as a change.
    return Animation{animation.frame, animation.startFrame, animation.endFrame, animation.playCalls,
                     scene.viewControl.playing};
}

bool StillFrameGate::frameNeeded(const SceneState& scene, const FrameServices& services) const {
    const ViewControl& view = scene.viewControl;
    if (view.playing || !picture_.recorded()) {
        return true;
    }
    // Requests that say so themselves.
    if (services.mouse.refresh || view.pickMode != 0) {
        return true;
    }
    // Inputs that move on their own, frame by frame.
    if (services.followsMouse()) {
        return true;
    }
    const ViewerSettings& settings = services.settings;
    if (settings.headTracking && services.headTracker != nullptr &&
        services.headTracker->connected()) {
        return true;
    }
    // The frame is a double compared exactly, so any movement of the clock forces a frame.
    return !(animationOf(scene) == animation_) || !picture_.matches(scene, services);
}

void StillFrameGate::frameDrawn(const SceneState& scene, const FrameServices& services) {
    animation_ = animationOf(scene);
    picture_.record(scene, services);
}

}  // namespace plimbo
