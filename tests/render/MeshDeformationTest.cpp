#include "render/MeshDeformation.h"

#include <gtest/gtest.h>

#include "SceneBuilder.h"
#include "animation/Skeleton.h"

namespace plimbo {

void PrintTo(const Vector4& v, std::ostream* out) {
    *out << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
}

namespace {

using test::addJoint;
using test::constant;
using test::curve;

void expectPoint(const Vector4& actual, double x, double y, double z) {
    EXPECT_NEAR(actual.x, x, 1e-9) << testing::PrintToString(actual);
    EXPECT_NEAR(actual.y, y, 1e-9) << testing::PrintToString(actual);
    EXPECT_NEAR(actual.z, z, 1e-9) << testing::PrintToString(actual);
}

class Deformation : public testing::Test {
  protected:
    MESH& addMesh(const char* name, std::initializer_list<VERTEX> vertices) {
        auto mesh = std::make_unique<MESH>(name);
        mesh->vertices = vertices;
        MESH& ref = *mesh;
        model.addMesh(std::move(mesh));
        return ref;
    }

    // The joint pass, then the deformation, as a frame runs them.
    void pose(double frame) {
        view.playing = true;
        runJointPass(model, JointPassInput::from(frame, view), deformNeeded);
        deformMeshes(model, frame, workspace);
    }

    CharacterModel model;
    ViewControl view{.startFrame = 1};
    std::int32_t deformNeeded = 0;
    DeformWorkspace workspace;
};

TEST_F(Deformation, AFullWeightOnAnIdentitySkinPutsTheVertexWhereTheFileHadIt) {
    addJoint(model, "root", -1);
    MESH& mesh = addMesh("body", {VERTEX(1.0, 2.0, 3.0)});
    // The load took the frame-1 translation out of the vertices.
    mesh.translateX = curve({{1.0, 10.0}, {20.0, 50.0}});
    mesh.translateZ = constant(-4.0);
    mesh.vertices[0].weights = {{0, 1.0}};
    pose(12.0);
    expectPoint(mesh.vertices[0].position, 11.0, 2.0, -1.0);
    expectPoint(mesh.vertices[0].restPosition, 1.0, 2.0, 3.0);
}

TEST_F(Deformation, EqualWeightsOnJointsMovingApartKeepTheVertexInTheMiddle) {
    addJoint(model, "left", -1).translateX = curve({{1.0, 0.0}, {10.0, -5.0}});
    addJoint(model, "right", -1).translateX = curve({{1.0, 0.0}, {10.0, 5.0}});
    MESH& mesh = addMesh("band", {VERTEX(1.0, 0.0, 0.0), VERTEX(1.0, 1.0, 0.0)});
    mesh.vertices[0].weights = {{0, 0.5}, {1, 0.5}};
    mesh.vertices[1].weights = {{1, 1.0}};
    pose(10.0);
    expectPoint(mesh.vertices[0].position, 1.0, 0.0, 0.0);
    expectPoint(mesh.vertices[1].position, 6.0, 1.0, 0.0);
}

TEST_F(Deformation, BlendShapesStartFromTheRestShapeWithoutTheMeshTranslation) {
    addJoint(model, "root", -1).translateY = curve({{1.0, 0.0}, {5.0, 3.0}, {9.0, 0.0}});
    MESH& base = addMesh("face", {VERTEX(0.0, 0.0, 0.0), VERTEX(1.0, 0.0, 0.0)});
    MESH& smile = addMesh("smile", {VERTEX(0.0, 0.0, 2.0), VERTEX(1.0, 4.0, 0.0)});
    base.translateX = constant(10.0);
    base.blendTargets = {1};
    base.blendWeights.push_back(curve({{1.0, 0.0}, {5.0, 0.0}, {9.0, 0.5}}));
    for (VERTEX& vertex : base.vertices) {
        vertex.weights = {{0, 1.0}};
    }
    pose(5.0);  // weight 0: the rest shape, skinned by the joint's +3 in y
    expectPoint(base.vertices[0].position, 0.0, 3.0, 0.0);
    expectPoint(base.vertices[1].position, 1.0, 3.0, 0.0);
    pose(9.0);  // weight 0.5, the joint back at 0
    expectPoint(base.vertices[0].position, 0.0, 0.0, 1.0);
    expectPoint(base.vertices[1].position, 1.0, 2.0, 0.0);
    // The target itself has no targets and no weights: it stays put.
    expectPoint(smile.vertices[1].position, 1.0, 4.0, 0.0);
}

TEST_F(Deformation, AVertexWithNeitherBlendTargetsNorWeightsKeepsItsPosition) {
    addJoint(model, "root", -1).translateX = constant(7.0);
    MESH& mesh = addMesh("rigid", {VERTEX(1.0, 1.0, 1.0)});
    mesh.translateX = constant(10.0);
    mesh.vertices[0].position = Vector4{5.0, 6.0, 7.0, 1.0};
    pose(3.0);
    expectPoint(mesh.vertices[0].position, 5.0, 6.0, 7.0);
}

TEST_F(Deformation, IndicesThatNameNothingAreSkipped) {
    addJoint(model, "root", -1).translateX = curve({{1.0, 0.0}, {4.0, 2.0}});
    MESH& base = addMesh("base", {VERTEX(0.0, 0.0, 0.0), VERTEX(1.0, 0.0, 0.0)});
    MESH& target = addMesh("target", {VERTEX(0.0, 1.0, 0.0), VERTEX(1.0, 1.0, 0.0)});
    addMesh("short", {VERTEX(0.0, 9.0, 0.0)});
    // Targets: a real one, past the list, negative, and one with fewer vertices
    // than the base; more targets than weight curves.
    base.blendTargets = {1, 42, -3, 2, 1};
    base.blendWeights.push_back(constant(1.0));
    base.blendWeights.push_back(constant(1.0));
    base.blendWeights.push_back(constant(1.0));
    base.blendWeights.push_back(constant(1.0));
    base.vertices[0].weights = {{0, 1.0}, {5, 1.0}, {-1, 1.0}};
    base.vertices[1].weights = {{99, 1.0}};
    target.vertices[0].weights = {{-7, 0.5}};
    target.translateX = constant(3.0);
    pose(4.0);
    // One target applied once (the fifth has no curve), then the one real joint.
    expectPoint(base.vertices[0].position, 2.0, 1.0, 0.0);
    // Only bad joints: the blended, unskinned position stays.
    expectPoint(base.vertices[1].position, 1.0, 1.0, 0.0);
    // No usable weight: rest plus the mesh's frame-1 translation.
    expectPoint(target.vertices[0].position, 3.0, 1.0, 0.0);
}

TEST_F(Deformation, TheWorkspaceIsSizedOnceForTheModel) {
    addJoint(model, "root", -1);
    MESH& base = addMesh("base", {VERTEX(0.0, 0.0, 0.0)});
    addMesh("target", {VERTEX(0.0, 1.0, 0.0)});
    base.blendTargets = {1, 1, 1};
    prepareDeformWorkspace(model, workspace);
    ASSERT_EQ(workspace.blendWeights.size(), 3u);
    const double* storage = workspace.blendWeights.data();
    for (int frame = 1; frame < 5; ++frame) {
        pose(frame);
    }
    EXPECT_EQ(workspace.blendWeights.data(), storage);
}

}  // namespace
}  // namespace plimbo
