/*
 * Tests the joint pass. runJointPass evaluates each joint's curves at a frame into a world matrix
 * composed with its parent's, builds an inverse bind matrix from the start frame and a skin matrix
 * from the two, and reports through deformNeeded whether there is any skinning work. Helpers build
 * curves from (time, value) pairs and compare matrices element by element within a tolerance. The
 * Drag fixture covers dragJoint, which adds mouse deltas to the selected joint's currentRotate
 * within its limits; those angles drive the pose only while the view is not playing.
 */
#include "animation/Skeleton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "math/Angle.h"
#include "math/MatrixOps.h"

namespace plimbo {
namespace {

std::unique_ptr<ANIM> curve(std::initializer_list<std::pair<double, double>> keys) {
    auto result = std::make_unique<ANIM>(keys.size());
    std::size_t i = 0;
    for (const auto& [time, value] : keys) {
        result->keyTimes[i] = time;
        result->keyValues[i] = value;
        ++i;
    }
    return result;
}

// A single key at time 0 holds its value at every frame the tests evaluate.
std::unique_ptr<ANIM> constant(double value) {
    return curve({{0, value}});
}

Matrix4 identity() {
    Matrix4 m;
    makeIdentity(m);
    return m;
}

void expectMatrixNear(const Matrix4& actual, const Matrix4& expected, double tolerance) {
    for (std::size_t i = 0; i < 16; ++i) {
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
    }
}

}  // namespace

// PrintTo is declared in plimbo rather than in the anonymous namespace, so googletest finds it by
// argument-dependent lookup and prints failing Vector4 values readably.
void PrintTo(const Vector4& v, std::ostream* out) {
    *out << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
}

namespace {

// transformPoint works in place, so the copy taken by value is transformed and returned.
Vector4 transformed(const Matrix4& m, Vector4 v) {
    transformPoint(m, v);
    return v;
}

class JointPass : public testing::Test {
  protected:
    JOINT& addJoint(const char* name, std::int32_t parent) {
        auto joint = std::make_unique<JOINT>(name);
        joint->parentIndex = parent;
        JOINT& ref = *joint;
        model.addJoint(std::move(joint));
        return ref;
    }

    void run(double frame, bool playing = true) {
        // playing is set before the pass because it chooses whether curves or currentRotate drive
        // the joints.
        view.playing = playing;
        runJointPass(model, JointPassInput::from(frame, view), deformNeeded);
    }

    CharacterModel model;
    ViewControl view;
    // The start value 7 is one the tests never expect back from the pass, so a test can tell
    // whether it was written.
    std::int32_t deformNeeded = 7;
};

TEST_F(JointPass, ARootWithoutCurvesIsTheIdentityEverywhere) {
    JOINT& root = addJoint("root", -1);
    // With no curves every channel is at rest, and a single joint sets deformNeeded to 1.
    run(1.0);
    EXPECT_EQ(root.worldMatrix, identity());
    EXPECT_EQ(root.inverseBindMatrix, identity());
    EXPECT_EQ(root.skinMatrix, identity());
    EXPECT_EQ(deformNeeded, 1);
}

TEST_F(JointPass, WithoutJointsNothingAsksForDeformation) {
    run(1.0);
    EXPECT_EQ(deformNeeded, 0);
}

TEST_F(JointPass, TwoJointChainMatchesTheHandComputedTransform) {
    JOINT& root = addJoint("root", -1);
    root.translateX = constant(1.0);
    root.rotateZ = constant(90.0);
    JOINT& child = addJoint("child", 0);
    child.translateX = constant(2.0);
    child.scaleY = constant(3.0);
    run(5.0);
    const double c = std::cos(static_cast<double>(degreesToRadians(90.0)));
    const double s = std::sin(static_cast<double>(degreesToRadians(90.0)));
    // root = T(1,0,0) Rz(90); child = root T(2,0,0) S(1,3,1).
    const Matrix4 expected{{c, -3 * s, 0, 1 + 2 * c, s, 3 * c, 0, 2 * s, 0, 0, 1, 0, 0, 0, 0, 1}};
    expectMatrixNear(child.worldMatrix, expected, 1e-15);
    const Vector4 tip = transformed(child.worldMatrix, {0, 1, 0, 1});
    EXPECT_NEAR(tip.x, -2.0, 1e-6);  // (0, 3) turned by 90 degrees, then moved
    EXPECT_NEAR(tip.y, 2.0, 1e-6);
}

TEST_F(JointPass, AnimatedRotationTurnsBeforeTheJointOrientation) {
    JOINT& joint = addJoint("j", -1);
    joint.jointOrientation = {0, 0, 90, 1};
    joint.rotateX = constant(90.0);
    run(1.0);
    // Rx first takes +y to +z, which Rz leaves alone; the other order gives -x.
    const Vector4 p = transformed(joint.worldMatrix, {0, 1, 0, 1});
    EXPECT_NEAR(p.x, 0.0, 1e-7);
    EXPECT_NEAR(p.y, 0.0, 1e-7);
    EXPECT_NEAR(p.z, 1.0, 1e-7);
}

// At the start frame the world pose equals the bind pose, so skin = world x inverse bind is the
// identity. By frame 11 only translateX has changed, from 0 to 10, so the skin shifts (1,2,3) to
// (11,2,3).
TEST_F(JointPass, SkinIsTheIdentityAtTheStartFrameAndMovesStartPoseVerticesLater) {
    view.startFrame = 1;
    JOINT& root = addJoint("root", -1);
    root.translateX = curve({{1, 0}, {11, 10}});
    root.rotateY = curve({{1, 30}, {11, 30}});
    root.scaleZ = constant(2.0);
    root.jointOrientation = {10, 20, 30, 1};
    JOINT& child = addJoint("child", 0);
    child.translateY = constant(4.0);
    child.rotateX = curve({{1, -45}, {11, 45}});
    run(1.0);
    expectMatrixNear(root.skinMatrix, identity(), 1e-12);
    expectMatrixNear(child.skinMatrix, identity(), 1e-12);

    run(11.0);
    // The root only slides by 10 along its parent's x between the frames.
    const Vector4 moved = transformed(root.skinMatrix, {1, 2, 3, 1});
    EXPECT_NEAR(moved.x, 11.0, 1e-12);
    EXPECT_NEAR(moved.y, 2.0, 1e-12);
    EXPECT_NEAR(moved.z, 3.0, 1e-12);
    EXPECT_EQ(child.currentRotate[0], 45.0);
}

TEST_F(JointPass, PlayingDecidesWhetherCurvesOrCurrentRotateDriveTheJoint) {
    JOINT& joint = addJoint("j", -1);
    joint.rotateZ = curve({{0, 0}, {10, 90}});
    // While playing, the evaluated curve angles are copied into currentRotate, and 90 is the
    // curve's value at frame 10.
    run(9.6);  // integer frame 10
    EXPECT_EQ(joint.currentRotate, (std::array<double, 3>{0, 0, 90}));
    joint.currentRotate = {0, 0, 45};
    // When stopped, the curve is not read: the hand-set 45 is kept and alone builds the matrix.
    run(0.0, false);
    EXPECT_EQ(joint.currentRotate, (std::array<double, 3>{0, 0, 45}));
    Matrix4 expected;
    makeRotateZ(45.0, expected);
    expectMatrixNear(joint.worldMatrix, expected, 1e-15);
}

// Parent indices are stored as read; one that does not name an earlier joint
// must not be followed (it may be out of range or not evaluated yet).
TEST_F(JointPass, ParentsThatAreNotEarlierJointsCountAsNone) {
    // 1 names the joint itself, 2 and 99 lie past the end, and -5 is negative. In each case the
    // origin lands at (0,1,0), ignoring the first joint's x of 5.
    for (std::int32_t parent : {1, 2, 99, -5}) {
        model.joints.clear();
        addJoint("first", -1).translateX = constant(5.0);
        JOINT& joint = addJoint("odd", parent);
        joint.translateY = constant(1.0);
        run(0.0);
        EXPECT_EQ(evaluatedParent(model, 1), nullptr) << parent;
        EXPECT_EQ(transformed(joint.worldMatrix, {0, 0, 0, 1}), (Vector4{0, 1, 0, 1})) << parent;
    }
    // Index 0 is an earlier joint, so its translation is applied and the origin moves to (5,1,0).
    model.jointAt(1)->parentIndex = 0;
    run(0.0);
    EXPECT_EQ(evaluatedParent(model, 1), model.jointAt(0));
    EXPECT_EQ(transformed(model.jointAt(1)->worldMatrix, {0, 0, 0, 1}), (Vector4{5, 1, 0, 1}));
}

// A zero x scale at the start frame makes the bind pose singular, and the inverse holds infinity
// rather than aborting.
TEST_F(JointPass, ZeroScaleAtTheStartFrameGivesAnInfiniteInverseWithoutCrashing) {
    JOINT& joint = addJoint("flat", -1);
    joint.scaleX = constant(0.0);
    run(0.0);
    EXPECT_TRUE(std::isinf(joint.inverseBindMatrix[0]));
}

// Index 0 of an empty model and index 3 are both out of range. out[3] and deformNeeded keep their
// prior values, showing nothing was written.
TEST_F(JointPass, SingleJointCallsIgnoreIndicesOutsideTheList) {
    Matrix4 out = identity();
    out[3] = 42.0;
    evaluateWorld(model, 0, JointPassInput{}, out, deformNeeded);
    evaluateSkin(model, 3, JointPassInput{}, deformNeeded);
    EXPECT_EQ(out[3], 42.0);
    EXPECT_EQ(deformNeeded, 7);
}

// One root joint, limited to plus or minus 30 degrees on each axis and set as the selected joint.
class Drag : public JointPass {
  protected:
    void SetUp() override {
        JOINT& joint = addJoint("arm", -1);
        joint.limitRotateMin = {-30, -30, -30};
        joint.limitRotateMax = {30, 30, 30};
        model.selectedJoint = &joint;
    }

    JOINT& joint() { return *model.joints[0]; }
};

// One free axis takes the first delta. Two free axes take the first delta on the lower axis and
// the second on the higher. With all three free, x and y take the deltas and z gets nothing, and
// with none free nothing moves.
TEST_F(Drag, DeltasQueueUpOverTheFreeAxes) {
    struct Case {
        std::int32_t axes;
        std::array<double, 3> rotate;
    };
    const Case cases[] = {
        {kDragAxisX, {5, 0, 0}},
        {kDragAxisY, {0, 5, 0}},
        {kDragAxisZ, {0, 0, 5}},
        {kDragAxisY | kDragAxisZ, {0, 5, -7}},
        {kDragAxisX | kDragAxisZ, {5, 0, -7}},
        {kDragAxisX | kDragAxisY | kDragAxisZ, {5, -7, 0}},  // z gets nothing
        {0, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        joint().currentRotate = {0, 0, 0};
        dragJoint(model, c.axes, 5, -7);
        EXPECT_EQ(joint().currentRotate, c.rotate) << "axes " << c.axes;
    }
}

TEST_F(Drag, AnglesAreClampedToTheLimits) {
    joint().currentRotate = {-25, 25, 0};
    // -25 - 12.5 = -37.5 clamps to -30, and 25 + 40 = 65 clamps to 30.
    dragJoint(model, kDragAxisX | kDragAxisY, -12.5f, 40);
    EXPECT_EQ(joint().currentRotate, (std::array<double, 3>{-30, 30, 0}));
    joint().limitRotateMin = {0, 0, 0};
    joint().limitRotateMax = {0, 0, 0};
    // With both limits at zero, any delta clamps back to 0.
    dragJoint(model, kDragAxisX | kDragAxisY, 3, 3);
    EXPECT_EQ(joint().currentRotate, (std::array<double, 3>{0, 0, 0}));
    // Inverted limits: the maximum is compared last and wins.
    joint().limitRotateMin = {10, 0, 0};
    joint().limitRotateMax = {-10, 0, 0};
    dragJoint(model, kDragAxisX, 0, 0);
    EXPECT_EQ(joint().currentRotate[0], -10.0);
}

TEST_F(Drag, TheDraggedPoseShowsOnlyWhileStopped) {
    joint().rotateX = constant(0.0);
    dragJoint(model, kDragAxisX, 20, 0);
    // While stopped, the dragged 20 degrees on x give a world matrix of Rx(20).
    run(0.0, false);
    Matrix4 expected;
    makeRotateX(20.0, expected);
    expectMatrixNear(joint().worldMatrix, expected, 1e-15);
    dragJoint(model, kDragAxisX, 5, 0);
    // Once playing, the curve's 0 overwrites currentRotate and discards both the 20 and the extra
    // 5.
    run(0.0, true);
    EXPECT_EQ(joint().currentRotate[0], 0.0);
    expectMatrixNear(joint().worldMatrix, identity(), 1e-15);
}

TEST_F(Drag, WithoutASelectedJointNothingMoves) {
    model.selectedJoint = nullptr;
    // With no selection, dragJoint changes no joint.
    dragJoint(model, kDragAxisX, 10, 10);
    EXPECT_EQ(joint().currentRotate, (std::array<double, 3>{0, 0, 0}));
}

}  // namespace
}  // namespace plimbo
