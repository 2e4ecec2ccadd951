/*
 * Computes each joint's world and skinning matrices for the current frame and lets the user turn
 * the selected joint. runJointPass walks the joints in index order; a joint uses its parent's
 * matrices only when the parent's index is lower, so they are already this pass's results.
 * evaluateWorld builds parent, translate, scale, joint orientation and rotation. evaluateSkin
 * multiplies that by the inverse of the same chain taken at the start frame. dragJoint changes
 * currentRotate, which evaluateWorld keeps when not playing.
 */
#include "animation/Skeleton.h"

#include "math/MatrixOps.h"
#include "scene/FrameNumber.h"

namespace plimbo {

namespace {

// Applies the three axis rotations in Z, Y, X order with the same postMultiply used elsewhere.
void multiplyRotations(double x, double y, double z, Matrix4& acc) {
    Matrix4 factor;
    makeRotateZ(z, factor);
    postMultiply(factor, acc);
    makeRotateY(y, factor);
    postMultiply(factor, acc);
    makeRotateX(x, factor);
    postMultiply(factor, acc);
}

// Negated angles in reverse order, X, Y, Z, give the inverse of multiplyRotations under either
// multiplication order.
void multiplyInverseRotations(double x, double y, double z, Matrix4& acc) {
    Matrix4 factor;
    makeRotateX(-x, factor);
    postMultiply(factor, acc);
    makeRotateY(-y, factor);
    postMultiply(factor, acc);
    makeRotateZ(-z, factor);
    postMultiply(factor, acc);
}

// The maximum is checked last, so with minimum above maximum the result is the maximum: 5 with
// limits 10 and 0 gives 0.
double clampAngle(double value, double minimum, double maximum) {
    if (value < minimum) {
        value = minimum;
    }
    if (value > maximum) {
        value = maximum;
    }
    return value;
}

}  // namespace

const JOINT* evaluatedParent(const CharacterModel& model, std::size_t index) {
    const JOINT* joint = index < model.joints.size() ? model.joints[index].get() : nullptr;
    // A parent at the same or a later index, or a negative one, is treated as none, so a joint is
    // never built from a matrix not yet updated this pass and cycles cannot form.
    if (joint == nullptr || joint->parentIndex < 0 ||
        static_cast<std::size_t>(joint->parentIndex) >= index) {
        return nullptr;
    }
    return model.joints[static_cast<std::size_t>(joint->parentIndex)].get();
}

void evaluateWorld(CharacterModel& model, std::size_t index, const JointPassInput& input,
                   Matrix4& out, std::int32_t& deformNeeded) {
    if (index >= model.joints.size()) {
        return;
    }
    JOINT& joint = *model.joints[index];
    if (const JOINT* parent = evaluatedParent(model, index)) {
        copyMatrix(out, parent->worldMatrix);
    } else {
        makeIdentity(out);
    }
    const std::int32_t f = roundFrame(input.frame);

    Matrix4 factor;
    const Vector4& t = evaluateTranslate(joint, f);
    makeTranslate(t.x, t.y, t.z, factor);
    postMultiply(factor, out);
    makeScale(evaluateOr(joint.scaleX.get(), f, 1.0), evaluateOr(joint.scaleY.get(), f, 1.0),
              evaluateOr(joint.scaleZ.get(), f, 1.0), factor);
    postMultiply(factor, out);
    multiplyRotations(joint.jointOrientation.x, joint.jointOrientation.y, joint.jointOrientation.z,
                      out);
    // Only while playing do the curves overwrite currentRotate; otherwise a rotation set by
    // dragJoint stays in effect.
    if (input.playing) {
        joint.currentRotate = {evaluateOr(joint.rotateX.get(), f, 0.0),
                               evaluateOr(joint.rotateY.get(), f, 0.0),
                               evaluateOr(joint.rotateZ.get(), f, 0.0)};
    }
    multiplyRotations(joint.currentRotate[0], joint.currentRotate[1], joint.currentRotate[2], out);
    // Set for each joint evaluated, so the flag stays 0 only when the model has no joints.
    deformNeeded = 1;
}

void evaluateSkin(CharacterModel& model, std::size_t index, const JointPassInput& input,
                  std::int32_t& deformNeeded) {
    if (index >= model.joints.size()) {
        return;
    }
    JOINT& joint = *model.joints[index];
    // Rebuilds the world chain into skinMatrix, which the inverse bind chain then follows.
    evaluateWorld(model, index, input, joint.skinMatrix, deformNeeded);

    // The bind pose is the pose at the view's start frame.
    const std::int32_t b = input.startFrame;
    Matrix4& inverse = joint.inverseBindMatrix;
    makeIdentity(inverse);
    // Undoes the local chain in reverse: rotation, orientation, scale, then translation, each
    // inverted.
    multiplyInverseRotations(evaluateOr(joint.rotateX.get(), b, 0.0),
                             evaluateOr(joint.rotateY.get(), b, 0.0),
                             evaluateOr(joint.rotateZ.get(), b, 0.0), inverse);
    multiplyInverseRotations(joint.jointOrientation.x, joint.jointOrientation.y,
                             joint.jointOrientation.z, inverse);
    Matrix4 factor;
    makeScale(1.0 / evaluateOr(joint.scaleX.get(), b, 1.0),
              1.0 / evaluateOr(joint.scaleY.get(), b, 1.0),
              1.0 / evaluateOr(joint.scaleZ.get(), b, 1.0), factor);
    postMultiply(factor, inverse);
    const Vector4& t = evaluateTranslate(joint, b);
    makeTranslate(-t.x, -t.y, -t.z, factor);
    postMultiply(factor, inverse);
    // The parent's inverse bind is already built, because evaluatedParent only returns lower
    // indices.
    if (const JOINT* parent = evaluatedParent(model, index)) {
        postMultiply(parent->inverseBindMatrix, inverse);
    }
    postMultiply(inverse, joint.skinMatrix);
}

void runJointPass(CharacterModel& model, const JointPassInput& input, std::int32_t& deformNeeded) {
    // Cleared first so a model with no joints reports no deform.
    deformNeeded = 0;
    for (std::size_t i = 0; i < model.joints.size(); ++i) {
        // Each joint's world matrix is written before any later joint reads it as its parent.
        evaluateWorld(model, i, input, model.joints[i]->worldMatrix, deformNeeded);
        evaluateSkin(model, i, input, deformNeeded);
    }
}

void dragJoint(CharacterModel& model, std::int32_t dragAxes, float dx, float dy) {
    JOINT* joint = model.selectedJoint;
    if (joint == nullptr) {
        return;
    }
    // Deltas are used in the order the enabled axes come: with X and Z enabled, X takes dx and Z
    // takes dy.
    const float deltas[2] = {dx, dy};
    std::size_t used = 0;
    auto turn = [&](std::size_t axis) {
        joint->currentRotate[axis] =
            clampAngle(joint->currentRotate[axis] + deltas[used++], joint->limitRotateMin[axis],
                       joint->limitRotateMax[axis]);
    };
    if ((dragAxes & kDragAxisX) != 0) {
        turn(0);
    }
    if ((dragAxes & kDragAxisY) != 0) {
        turn(1);
    }
    // Z turns only if fewer than two deltas are used, so with all three axes enabled Z is left
    // alone.
    if ((dragAxes & kDragAxisZ) != 0 && used < 2) {
        turn(2);
    }
}

}  // namespace plimbo
