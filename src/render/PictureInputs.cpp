/*
 * Captures what a picture depends on besides the frame. record stores the plain values from
 * valuesOf together with one shown flag per mesh. matches builds the values again and compares
 * them first, then compares the flags.
 */
#include "render/PictureInputs.h"

#include "render/FrameServices.h"
#include "render/SceneState.h"

namespace plimbo {

PictureInputs::Values PictureInputs::valuesOf(const SceneState& scene,
                                              const FrameServices& services) {
    const ViewControl& view = scene.viewControl;
    const CharacterModel& model = scene.model;
    Values values;
    // A new context generation makes matches false even when everything else is equal.
    values.contextGeneration = scene.gl.generation;
    values.width = scene.gl.width;
    values.height = scene.gl.height;
    values.referenceFrame = view.startFrame;
    values.lightingOn = view.lightingOn;
    values.translucent = services.settings.translucent;
    values.trackerOverlay = services.settings.headTracking;
    values.dragState = view.dragState;
    values.dragAxes = scene.dragAxes;
    // Compared by address only: a different joint object means different inputs.
    values.selectedJoint = model.selectedJoint;
    values.activeCamera = model.activeCamera;
    values.rotX = scene.rotX;
    values.rotY = scene.rotY;
    values.viewX = scene.viewTranslation.x;
    values.viewY = scene.viewTranslation.y;
    values.viewZ = scene.viewTranslation.z;
    // Only the counts of parts are compared, not what they contain.
    values.meshes = model.meshes.size();
    values.joints = model.joints.size();
    values.lights = model.lights.size();
    values.cameras = model.cameras.size();
    values.textures = model.textures.size();
    values.textureNames = scene.textureNames;
    return values;
}

bool PictureInputs::sameMeshesShown(const SceneState& scene) const {
    const auto& meshes = scene.model.meshes;
    // Checking the size first keeps meshesShown_[i] in range in the loop below.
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

void PictureInputs::record(const SceneState& scene, const FrameServices& services) {
    values_ = valuesOf(scene, services);
    const auto& meshes = scene.model.meshes;
    // resize keeps the vector's capacity, so recording a model with the same number of meshes or
    // fewer allocates nothing.
    meshesShown_.resize(meshes.size());
    for (std::size_t i = 0; i < meshes.size(); ++i) {
        meshesShown_[i] = meshes[i]->shown ? 1 : 0;
    }
    recorded_ = true;
}

bool PictureInputs::matches(const SceneState& scene, const FrameServices& services) const {
    // The check of recorded_ comes first, so default Values never match, and the per-mesh loop
    // runs only after the cheaper comparison succeeds.
    return recorded_ && valuesOf(scene, services) == values_ && sameMeshesShown(scene);
}

}  // namespace plimbo
