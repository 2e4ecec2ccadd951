/*
 * Brings each mesh into the current pose on the processor: blend shapes pull rest positions toward
 * target meshes, then smooth skinning sums each vertex through its joints' skin matrices.
 * resolveBlendTargets fills the workspace's parallel arrays with one target pointer and one weight
 * per slot, evaluated at the rounded frame. deformMeshes then reads those slots for every vertex
 * of that mesh. prepareDeformWorkspace must run before either, so that both arrays have a slot for
 * every blend target of any mesh.
 */
#include "render/MeshDeformation.h"

#include <algorithm>

#include "scene/ANIM.h"
#include "scene/ElementAt.h"
#include "scene/FrameNumber.h"

namespace plimbo {

namespace {

// Accumulates weight * (m * p) into sum, all four rows of the row-major m.
inline void addWeightedProduct(const Matrix4& m, const Vector4& p, double weight, Vector4& sum) {
    // e holds the matrix row by row, so e[0..3] give x, e[4..7] give y, and so on; p.w takes part,
    // so the translation column applies when w is 1.
    const auto& e = m.e;
    sum.x += weight * (e[0] * p.x + e[1] * p.y + e[2] * p.z + e[3] * p.w);
    sum.y += weight * (e[4] * p.x + e[5] * p.y + e[6] * p.z + e[7] * p.w);
    sum.z += weight * (e[8] * p.x + e[9] * p.y + e[10] * p.z + e[11] * p.w);
    sum.w += weight * (e[12] * p.x + e[13] * p.y + e[14] * p.z + e[15] * p.w);
}

// Evaluates the mesh's blend weights at f and resolves its targets into
// the workspace; returns the number of target slots filled.
std::size_t resolveBlendTargets(const CharacterModel& model, const MESH& mesh, std::int32_t f,
                                DeformWorkspace& workspace) {
    const std::size_t count = mesh.blendTargets.size();
    for (std::size_t k = 0; k < count; ++k) {
        const MESH* target = pointeeAt(model.meshes, mesh.blendTargets[k]);
        // Dropping a short target here keeps the read of target->vertices[j] in deformMeshes
        // within that target's list, since j runs up to this mesh's vertex count.
        if (target != nullptr && target->vertices.size() < mesh.vertices.size()) {
            target = nullptr;
        }
        // Slots past the end of blendWeights get a null curve, which is passed with 0.0 as the
        // fallback value.
        const ANIM* weight = k < mesh.blendWeights.size() ? mesh.blendWeights[k].get() : nullptr;
        workspace.targets[k] = target;
        workspace.blendWeights[k] = evaluateOr(weight, f, 0.0);
    }
    return count;
}

}  // namespace

// The arrays only ever grow, and always to the same length, so once they fit the largest
// blendTargets list no later frame allocates.
void prepareDeformWorkspace(const CharacterModel& model, DeformWorkspace& workspace) {
    std::size_t most = 0;
    for (const auto& mesh : model.meshes) {
        most = std::max(most, mesh->blendTargets.size());
    }
    if (workspace.blendWeights.size() < most) {
        workspace.blendWeights.resize(most);
        workspace.targets.resize(most);
    }
}

void deformMeshes(CharacterModel& model, double clockFrame, DeformWorkspace& workspace) {
    prepareDeformWorkspace(model, workspace);
    // For example, clockFrame 4.6 gives f = 5 and 4.4 gives 4; the blend weights use f.
    const std::int32_t f = roundFrame(clockFrame);
    for (const auto& meshPointer : model.meshes) {
        MESH& mesh = *meshPointer;
        // The translation is read at frame 1, not at f, and its w is 0. It is used only for
        // skinned vertices of meshes without blend targets.
        const Vector4 t{evaluateOr(mesh.translateX.get(), 1, 0.0),
                        evaluateOr(mesh.translateY.get(), 1, 0.0),
                        evaluateOr(mesh.translateZ.get(), 1, 0.0), 0.0};
        const bool blended = !mesh.blendTargets.empty();
        const std::size_t targetCount =
            blended ? resolveBlendTargets(model, mesh, f, workspace) : 0;

        for (std::size_t j = 0; j < mesh.vertices.size(); ++j) {
            VERTEX& vertex = mesh.vertices[j];
            const Vector4& rest = vertex.restPosition;
            if (blended) {
                Vector4 offset{};
                for (std::size_t k = 0; k < targetCount; ++k) {
                    const MESH* target = workspace.targets[k];
                    if (target == nullptr) {
                        continue;
                    }
                    const double w = workspace.blendWeights[k];
                    const Vector4& shape = target->vertices[j].restPosition;
                    offset.x += w * (shape.x - rest.x);
                    offset.y += w * (shape.y - rest.y);
                    offset.z += w * (shape.z - rest.z);
                    offset.w += w * (shape.w - rest.w);
                }
                // This is rebuilt from the rest position every frame, so offsets from earlier
                // frames never pile up.
                vertex.position = Vector4{rest.x + offset.x, rest.y + offset.y, rest.z + offset.z,
                                          rest.w + offset.w};
            }
            // An unskinned vertex of an unblended mesh keeps whatever position it already has.
            if (vertex.weights.empty()) {
                continue;
            }
            // A blended mesh skins its blended position and does not add t.
            if (!blended) {
                vertex.position = Vector4{rest.x + t.x, rest.y + t.y, rest.z + t.z, rest.w + t.w};
            }
            Vector4 skinned{};
            bool anyJoint = false;
            for (const SkinWeight& influence : vertex.weights) {
                const JOINT* joint = pointeeAt(model.joints, influence.jointIndex);
                if (joint == nullptr) {
                    continue;
                }
                // The sum is not normalised: with identity skin matrices, weights 0.5 and 0.5
                // return the position unchanged, while weights 1 and 1 double it.
                addWeightedProduct(joint->skinMatrix, vertex.position, influence.weight, skinned);
                anyJoint = true;
            }
            // If every weight named a missing joint, the vertex keeps its blended or translated
            // position.
            if (anyJoint) {
                vertex.position = skinned;
            }
        }
    }
}

}  // namespace plimbo
