// The mesh drawing pass: client vertex arrays, one draw call per mesh, with
// the mesh's material and colour curves, texture, vertex colours and an
// optional dark outline, or in pick mode the hidden meshes in their pick
// colours. Needs a current context with the frame's projection, model-view,
// lights and GL state set up by the frame renderer.
#pragma once

#include <cstdint>

#include "render/DrawMode.h"
#include "render/TextureUpload.h"
#include "scene/CharacterModel.h"

namespace plimbo {

// Colour of the outline hull.
inline constexpr float kOutlineGrey = 0.2f;

// Draws the meshes of `model` in list order at frame f (the frame's integer
// frame). kShown draws the shown meshes lit when `lightingOn`; kPick draws
// the meshes that are not shown, flat, in pickColorOf(index). A mesh whose
// visibility curve is exactly 0 at f is skipped. Face corners whose vertex
// or normal index is outside its list are skipped; texture coordinates and
// vertex colours are used only where their index is inside the list, and a
// texture index outside `textureNames` draws untextured. Refreshes each
// drawn mesh's arrays (MeshArrays.h) from its vertex positions; allocates
// only when a mesh's lists changed size since its arrays were built. Leaves
// lighting and texturing off and the vertex array enabled.
void drawMeshes(CharacterModel& model, DrawMode mode, std::int32_t f,
                const TextureNames& textureNames, bool lightingOn);

}  // namespace plimbo
