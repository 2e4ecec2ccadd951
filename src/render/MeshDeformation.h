// The per-frame deformation pass: brings every mesh into the current pose on
// the processor, blend shapes first, then smooth skinning with the joints'
// skin matrices from the joint pass. Rewrites vertex positions only; rest
// positions and normals stay as loaded. Allocates nothing once the
// workspace fits the model.
#pragma once

#include "render/DeformWorkspace.h"
#include "scene/CharacterModel.h"

namespace plimbo {

// For every mesh, in list order, with f = trunc(clockFrame + 0.5) and t the
// mesh's translation at frame 1 (which the load took out of its vertices):
// - with blend targets, position = rest + sum over targets k of
//   weight_k(f) * (rest of vertex j of target k - rest of vertex j), all four
//   components; a target whose index is not a mesh, or which has fewer
//   vertices than this mesh, is skipped;
// - a vertex with skin weights, when the mesh has no blend targets, starts
//   from rest + t; then position = sum of weight * (skinMatrix of the joint *
//   position) over its weights, unnormalised. Weights naming no joint are
//   skipped; a vertex left with none keeps its unskinned position;
// - a vertex with neither keeps its position.
void deformMeshes(CharacterModel& model, double clockFrame, DeformWorkspace& workspace);

}  // namespace plimbo
