#include "grammar/LoadFinalisation.h"

#include <cmath>
#include <limits>

#include "grammar/DefaultCamera.h"
#include "grammar/LoadSession.h"
#include "grammar/MessageTable.h"
#include "platform/WindowHandle.h"
#include "scene/ElementAt.h"
#include "sound/SoundBank.h"

namespace plimbo {

namespace {

constexpr const char* kWindowTitle = "Plimbo ぷりんぼ";
// The frame whose pose the meshes are stored relative to.
constexpr std::int32_t kReferenceFrame = 1;

// A mesh without texture coordinates gets (0, 0) for each vertex.
void defaultTextureCoordinates(MESH& mesh) {
    if (mesh.textureCoordinates.empty()) {
        mesh.textureCoordinates.assign(mesh.vertices.size(), UVST{});
    }
}

// Normals take the joints and weights of the vertex they share a corner
// with. Corners that name no vertex or no normal are skipped.
void skinNormals(LoadSession& session, MESH& mesh) {
    for (const FACE& face : mesh.faces) {
        const std::size_t corners = face.cornerCount();
        for (std::size_t j = 0; j < corners; ++j) {
            const VERTEX* const vertex = elementAt(mesh.vertices, face.vertexIndices[j]);
            if (vertex == nullptr) {
                session.warnings.report(LoadWarning::faceCornerOutside,
                                        "a face of mesh \"%s\" names vertex %d of %zu; the corner "
                                        "is skipped",
                                        mesh.name.c_str(), face.vertexIndices[j] + 1,
                                        mesh.vertices.size());
                continue;
            }
            VERTEX* const normal = elementAt(mesh.normals, face.normalIndices[j]);
            // Nothing to copy and nothing to spend (the usual case of a mesh
            // without skin).
            if (normal == nullptr || (vertex->weights.empty() && normal->weights.empty())) {
                continue;
            }
            const auto needed = static_cast<std::int64_t>(vertex->weights.size());
            if (needed > session.skinWeightsLeft) {
                session.warnings.report(LoadWarning::skinWeightBudgetSpent,
                                        "more than %lld skin weights; further normals are not "
                                        "skinned",
                                        static_cast<long long>(session.limits.skinWeightBudget));
                continue;
            }
            session.skinWeightsLeft -= needed;
            normal->weights = vertex->weights;
        }
    }
}

void recentre(MESH& mesh) {
    const double x = evaluateOr(mesh.translateX.get(), kReferenceFrame, 0.0);
    const double y = evaluateOr(mesh.translateY.get(), kReferenceFrame, 0.0);
    const double z = evaluateOr(mesh.translateZ.get(), kReferenceFrame, 0.0);
    for (VERTEX& vertex : mesh.vertices) {
        for (Vector4* p : {&vertex.position, &vertex.restPosition}) {
            p->x -= x;
            p->y -= y;
            p->z -= z;
        }
    }
}

// The deformation reads vertex j of every blend target for vertex j of the
// base, and weight curve k for target k. A target that is not a mesh, has
// fewer vertices than the base or has no weight curve would make it read
// outside a list; such targets are dropped here, and weight curves without
// a target with them.
void checkBlendTargets(LoadSession& session, MESH& mesh) {
    std::size_t kept = 0;
    for (std::size_t k = 0; k < mesh.blendTargets.size(); ++k) {
        const std::int32_t index = mesh.blendTargets[k];
        const MESH* const target = session.model.meshAt(index);
        const bool weighted = k < mesh.blendWeights.size();
        if (target == nullptr || target->vertices.size() < mesh.vertices.size() || !weighted) {
            session.warnings.report(
                LoadWarning::blendTargetRejected,
                "blend target %zu of mesh \"%s\" (mesh %d, %zu vertices for %zu) %s; it is "
                "dropped",
                k, mesh.name.c_str(), index, target != nullptr ? target->vertices.size() : 0,
                mesh.vertices.size(),
                !weighted ? "has no weight curve" : "does not cover the base's vertices");
            continue;
        }
        mesh.blendTargets[kept] = index;
        mesh.blendWeights[kept] = std::move(mesh.blendWeights[k]);
        ++kept;
    }
    mesh.blendTargets.resize(kept);
    mesh.blendWeights.resize(kept);
}

// The skinning matrices divide by each joint's scale at the start frame; a
// scale of 0 there (or no number at all) would turn every vertex the joint
// moves into infinities. Such a curve is dropped, so the joint keeps scale 1.
void checkJointScale(LoadSession& session, JOINT& joint, std::int32_t startFrame) {
    const char* const axes[] = {"scaleX", "scaleY", "scaleZ"};
    std::unique_ptr<ANIM>* const curves[] = {&joint.scaleX, &joint.scaleY, &joint.scaleZ};
    for (int axis = 0; axis < 3; ++axis) {
        std::unique_ptr<ANIM>& curve = *curves[axis];
        if (curve == nullptr) {
            continue;
        }
        const double scale = curve->evaluate(startFrame);
        if (scale == 0.0 || !std::isfinite(scale)) {
            session.warnings.report(LoadWarning::zeroScale,
                                    "joint \"%s\": %s is %g at the start frame %d; the curve is "
                                    "dropped",
                                    joint.name.c_str(), axes[axis], scale, startFrame);
            curve.reset();
        }
    }
}

void bakeJoint(CurveBaker& baker, JOINT& joint, std::int32_t first, std::int32_t last) {
    for (ANIM* curve : {joint.translateX.get(), joint.translateY.get(), joint.translateZ.get(),
                        joint.rotateX.get(), joint.rotateY.get(), joint.rotateZ.get()}) {
        baker.bake(curve, first, last);
    }
}

void placeDefaultCamera(CharacterModel& model) {
    if (model.findCamera(kDefaultCameraName) >= 0) {
        return;
    }
    const BoundingBox box = framingBox(model);
    model.centre = box.centre();
    model.addCamera(makeDefaultCamera(box));
    model.findCamera(kDefaultCameraName);
}

}  // namespace

void finaliseLoad(LoadSession& session, platform::MessageBoxService& messageBox) {
    CharacterModel& model = session.model;
    PlimboViewerIF& viewer = session.viewer;
    const std::int32_t first = viewer.viewControl().startFrame;
    const std::int32_t last = viewer.viewControl().endFrame;

    // Geometry defaults; the total is the model's, not this load's.
    std::int64_t vertices = 0;
    for (const auto& mesh : model.meshes) {
        defaultTextureCoordinates(*mesh);
        vertices += static_cast<std::int64_t>(mesh->vertices.size());
    }
    model.totalVertexCount = static_cast<std::int32_t>(
        std::min<std::int64_t>(vertices, std::numeric_limits<std::int32_t>::max()));

    // Normals and re-centring on the first-frame translation.
    for (std::size_t i = 0; i < model.meshes.size(); ++i) {
        MESH& mesh = *model.meshes[i];
        skinNormals(session, mesh);
        for (ANIM* curve : {mesh.translateX.get(), mesh.translateY.get(), mesh.translateZ.get()}) {
            session.baker.bake(curve, first, last);
        }
        if (i >= session.firstNewMesh) {
            recentre(mesh);
        }
        // Faces are cut into triangles here, once, not in every frame. Pick
        // proxies get theirs when a click first draws them.
        if (mesh.shown) {
            refreshMeshArrays(mesh);
        }
    }

    for (const auto& joint : model.joints) {
        bakeJoint(session.baker, *joint, first, last);
        checkJointScale(session, *joint, first);
    }
    for (const auto& mesh : model.meshes) {
        session.baker.bake(mesh->envelope.get(), first, last);
        checkBlendTargets(session, *mesh);
    }

    loadAllSounds(session.sounds.slotted(), viewer.soundSlots());
    for (const std::string& table : session.messageTables) {
        loadMessageTable(table, viewer, messageBox);
    }

    placeDefaultCamera(model);

    ViewTranslation translation = viewer.viewTranslation();
    translation.z = 0.0f;
    viewer.setViewTranslation(translation);

    session.animation.frame = 1.0;
    for (const auto& joint : model.joints) {
        joint->currentRotate = {evaluateOr(joint->rotateX.get(), kReferenceFrame, 0.0),
                                evaluateOr(joint->rotateY.get(), kReferenceFrame, 0.0),
                                evaluateOr(joint->rotateZ.get(), kReferenceFrame, 0.0)};
    }

    if (platform::WindowHandle* const window = viewer.mainWindow()) {
        window->setTitle(kWindowTitle);
    }
    viewer.setLoading(false);
    session.warnings.summarise();
}

}  // namespace plimbo
