// One frame of the character: the animation clock, the head tracker, the
// action sound, the projection (head frustum, camera or default), a pending
// pick with its action and joint selection, the joint pass and deformation,
// the lights, the meshes, the drag marker and tracker overlays, and the
// transfer to the window. Integer error codes thrown by the passes are left
// to the caller's frame loop.
#pragma once

#include <cstdint>

#include "render/DrawMode.h"
#include "render/FrameServices.h"
#include "render/SceneState.h"
#include "viewer/MouseState.h"

namespace plimbo {

// Whether drawScene runs the joint pass and the deformation before drawing.
enum class JointEvaluation { kEvaluate, kKeepPose };

// Frame scale of the head-tracked view: one picture height is 75 units.
inline constexpr float kHeadScale = 0.013333334f;

// Draws one frame at the wall-clock stamp nowMs (milliseconds, wrapping at
// 32 bits) and presents it. Without a context only the non-GL steps run:
// clock, head, sound, mouse follow, the joint pass and deformation, and the
// pick bookkeeping (which then finds nothing).
void renderFrame(SceneState& scene, const FrameServices& services, std::uint32_t nowMs);

// Lights (shown mode), the model transform about the centre, optionally the
// joint pass and deformation, then the meshes. In pick mode, when the mouse
// state tracks a button, returns pickAt; otherwise -1.
std::int32_t drawScene(SceneState& scene, const FrameServices& services, DrawMode mode,
                       JointEvaluation evaluation);

// Sets lightingOn when the model has lights and places light i (up to the
// driver's number of lights) as a directional light along its rotated +z
// axis, in eye space, with its colour by kind. Enables GL_NORMALIZE.
void setupLights(SceneState& scene);

// The mesh whose pick colour lies under the mouse position (window
// coordinates, y down), or -1 for the background, an index past the mesh
// list and the bounding box.
std::int32_t pickAt(SceneState& scene, const MouseState& mouse);

}  // namespace plimbo
