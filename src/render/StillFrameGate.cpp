#include "render/StillFrameGate.h"

namespace plimbo {

StillFrameGate::Inputs StillFrameGate::inputsOf(const SceneState& scene,
                                                const FrameServices& services) {
    const ViewControl& view = scene.viewControl;
    const AnimationManager& animation = scene.animation;
    const CharacterModel& model = scene.model;
    Inputs inputs;
    inputs.contextGeneration = scene.gl.generation;
    inputs.width = scene.gl.width;
    inputs.height = scene.gl.height;
    inputs.frame = animation.frame;
    inputs.actionStart = animation.startFrame;
    inputs.actionEnd = animation.endFrame;
    inputs.playCalls = animation.playCalls;
    inputs.referenceFrame = view.startFrame;
    inputs.playing = view.playing;
    inputs.lightingOn = view.lightingOn;
    inputs.translucent = services.settings.translucent;
    inputs.trackerOverlay = services.settings.headTracking;
    inputs.dragState = view.dragState;
    inputs.dragAxes = scene.dragAxes;
    inputs.selectedJoint = model.selectedJoint;
    inputs.activeCamera = model.activeCamera;
    inputs.rotX = scene.rotX;
    inputs.rotY = scene.rotY;
    inputs.viewX = scene.viewTranslation.x;
    inputs.viewY = scene.viewTranslation.y;
    inputs.viewZ = scene.viewTranslation.z;
    inputs.joints = model.joints.size();
    inputs.lights = model.lights.size();
    inputs.cameras = model.cameras.size();
    inputs.textures = model.textures.size();
    inputs.textureNames = scene.textureNames;
    return inputs;
}

bool StillFrameGate::sameMeshesShown(const SceneState& scene) const {
    const auto& meshes = scene.model.meshes;
    if (meshes.size() != meshesShown_.size()) {
        return false;
    }
    for (std::size_t i = 0; i < meshes.size(); ++i) {
        if ((meshes[i]->shown ? 1 : 0) != meshesShown_[i]) {
            return false;
        }
    }
    return true;
}

bool StillFrameGate::frameNeeded(const SceneState& scene, const FrameServices& services) const {
    const ViewControl& view = scene.viewControl;
    if (view.playing || !recorded_) {
        return true;
    }
    // Requests that say so themselves.
    if (services.mouse.refresh || view.pickMode != 0) {
        return true;
    }
    // Inputs that move on their own, frame by frame.
    const ViewerSettings& settings = services.settings;
    if (settings.mouseChase && services.mouseFollow != nullptr) {
        return true;
    }
    if (settings.headTracking && services.headTracker != nullptr &&
        services.headTracker->connected()) {
        return true;
    }
    return !(inputsOf(scene, services) == last_) || !sameMeshesShown(scene);
}

void StillFrameGate::frameDrawn(const SceneState& scene, const FrameServices& services) {
    last_ = inputsOf(scene, services);
    const auto& meshes = scene.model.meshes;
    meshesShown_.resize(meshes.size());
    for (std::size_t i = 0; i < meshes.size(); ++i) {
        meshesShown_[i] = meshes[i]->shown ? 1 : 0;
    }
    recorded_ = true;
}

}  // namespace plimbo
