// The state that loading, animation and rendering share, owned by the
// viewer: the joint-drag axes, the rendering context record, the
// deformation flag and workspace, the texture names, the light constants,
// the view translation and rotation, the character model, the animation
// manager and the view control flags.
#pragma once

#include <cstdint>

#include "animation/AnimationManager.h"
#include "render/DeformWorkspace.h"
#include "render/FrameCache.h"
#include "render/GlContextRecord.h"
#include "render/TextureUpload.h"
#include "scene/CharacterModel.h"
#include "scene/FloatColor.h"
#include "viewer/ViewControl.h"
#include "viewer/ViewerGeometry.h"

namespace plimbo {

struct SceneState {
    // Free rotation axes of the selected joint: kDragAxisX | Y | Z.
    std::int32_t dragAxes = 0;
    GlContextRecord gl;
    // Raised by every joint pass that evaluated a joint; the frame then
    // deforms the meshes and transfers its image.
    std::int32_t deformNeeded = 0;
    TextureNames textureNames{};
    // Every light shines along its rotated +z axis as a directional light.
    static constexpr FloatColor lightPosition{0.0f, 0.0f, 1.0f, 0.0f};
    static constexpr FloatColor lightBlack{0.0f, 0.0f, 0.0f, 0.0f};
    static constexpr FloatColor lightSpecular{0.8f, 0.8f, 0.8f, 0.0f};
    // The data-file load sets z to 0.
    ViewTranslation viewTranslation;
    // The character's pitch and yaw in degrees (right drag, mouse follow).
    float rotX = 0.0f;
    float rotY = 0.0f;
    CharacterModel model;
    AnimationManager animation;
    ViewControl viewControl;
    DeformWorkspace deformWorkspace;
    // Pictures of frames drawn before, for frames that come round again.
    FrameCache frameCache;

    SceneState() = default;
    SceneState(const SceneState&) = delete;
    SceneState& operator=(const SceneState&) = delete;
};

}  // namespace plimbo
