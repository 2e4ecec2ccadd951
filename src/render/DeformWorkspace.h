// Working storage of the mesh deformation, sized once per load so that the
// per-frame pass allocates nothing: the evaluated blend weights of one mesh
// and, per blend target, whether it can be used.
#pragma once

#include <cstdint>
#include <vector>

namespace plimbo {

class CharacterModel;
struct MESH;

struct DeformWorkspace {
    std::vector<double> blendWeights;
    // Per blend target of the mesh being deformed: the target mesh, or null
    // when its index is bad or it has fewer vertices than the base.
    std::vector<const MESH*> targets;
};

// Makes the workspace large enough for every mesh of `model`. Cheap when it
// already is; call it after each load (deformMeshes calls it too, so only a
// model that grew makes it allocate).
void prepareDeformWorkspace(const CharacterModel& model, DeformWorkspace& workspace);

}  // namespace plimbo
