// The joint pass and joint dragging: world and skinning matrices of every
// joint at the current frame, computed from the model's joint list in file
// (parent-before-child) order, and the mouse rotation of the picked joint
// within its limits. The passes take their inputs explicitly; the caller owns
// the scene state they come from.
#pragma once

#include <cstddef>
#include <cstdint>

#include "math/Matrix4.h"
#include "scene/CharacterModel.h"
#include "scene/JOINT.h"
#include "scene/MAYANODE.h"
#include "viewer/ViewControl.h"

namespace plimbo {

// What one joint pass reads besides the model.
struct JointPassInput {
    double frame = 0.0;           // the animation clock's current frame
    std::int32_t startFrame = 0;  // reference pose frame of the skin matrices
    bool playing = false;         // rotate curves drive the joints (else currentRotate)

    static JointPassInput from(double clockFrame, const ViewControl& view) {
        return {clockFrame, view.startFrame, view.playing};
    }
};

// Bits of the drag-axes mask: the axes on which a picked joint may turn.
inline constexpr std::int32_t kDragAxisX = 1;
inline constexpr std::int32_t kDragAxisY = 2;
inline constexpr std::int32_t kDragAxisZ = 4;

// The parent of joint `index` when it is an earlier joint of the list, so
// that its matrices belong to the current pass; null for a root and for a
// parent index that is not earlier (such joints are treated as roots).
const JOINT* evaluatedParent(const CharacterModel& model, std::size_t index);

// World matrix of joint `index` at the current frame into out:
// parentWorld * T * S * Rz Ry Rx(orientation) * Rz Ry Rx(rotation). While
// playing the rotate curves give the rotation and are stored in
// currentRotate; otherwise currentRotate is used as it is. Sets deformNeeded.
// An index outside the joint list does nothing.
void evaluateWorld(CharacterModel& model, std::size_t index, const JointPassInput& input,
                   Matrix4& out, std::int32_t& deformNeeded);

// inverseBindMatrix = inverse of the world matrix at the start frame, from
// the curves whatever playing says; skinMatrix = current world *
// inverseBindMatrix (the identity at the start frame). A scale curve that is 0
// at the start frame makes the inverse infinite (no crash, but the skinned
// vertices are lost); the data file must not do that.
void evaluateSkin(CharacterModel& model, std::size_t index, const JointPassInput& input,
                  std::int32_t& deformNeeded);

// Clears deformNeeded, then evaluates every joint's world and skin matrices
// in list order; deformNeeded ends set when there was at least one joint.
void runJointPass(CharacterModel& model, const JointPassInput& input, std::int32_t& deformNeeded);

// Turns the model's selectedJoint by the pointer movement (one pixel, one
// degree). The deltas queue up dx, then dy: x takes the next one when its bit
// is set, then y; z only when fewer than two were used. Each changed angle is
// clamped to its limits, the minimum first. No selected joint: nothing.
void dragJoint(CharacterModel& model, std::int32_t dragAxes, float dx, float dy);

}  // namespace plimbo
