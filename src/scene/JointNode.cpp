/*
 * Collects one joint's downloaded keys into per-axis float channels and later turns them into the
 * joint's ANIM curves. addTranslateKey and addRotateKey append to the Translate and Rotate arrays.
 * apply builds and bakes one curve per channel, converting rotations from radians to degrees. dump
 * prints the stored state. All keys must be added before apply, because apply reads the channels
 * only when it is called.
 */
#include "scene/JointNode.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "math/Angle.h"
#include "scene/ANIM.h"
#include "scene/JOINT.h"

namespace plimbo {

namespace {

bool addKey(std::array<JointNode::Channel, 3>& group, int axis, double time, double value) {
    // Rejecting other axes keeps the index into the three-element group in range.
    if (axis < 0 || axis > 2) {
        return false;
    }
    JointNode::Channel& channel = group[static_cast<std::size_t>(axis)];
    // Times and values are pushed together, so the two vectors stay the same length.
    channel.times.push_back(narrowToFloat(time));
    channel.values.push_back(narrowToFloat(value));
    return true;
}

enum class ChannelUnit { asStored, radiansToDegrees };

std::unique_ptr<ANIM> buildCurve(const JointNode::Channel& channel, ChannelUnit unit,
                                 std::int32_t startFrame, std::int32_t endFrame) {
    // Taking the shorter length keeps the loop inside both vectors if they were filled unevenly
    // elsewhere.
    const std::size_t keys = std::min(channel.times.size(), channel.values.size());
    auto curve = std::make_unique<ANIM>(keys);
    for (std::size_t i = 0; i < keys; ++i) {
        curve->keyTimes[i] = channel.times[i];
        const double value = channel.values[i];
        // The conversion works on the float value widened back to double, so a stored 0.5 rad
        // becomes about 28.65 degrees.
        curve->keyValues[i] =
            unit == ChannelUnit::radiansToDegrees ? radiansToDegrees(value) : value;
    }
    // A refused bake (a corrupt end frame) leaves the curve on its keys.
    curve->bake(startFrame, endFrame);
    return curve;
}

void dumpChannels(std::FILE* out, const char* label,
                  const std::array<JointNode::Channel, 3>& group) {
    for (std::size_t axis = 0; axis < group.size(); ++axis) {
        // Prints each axis as the label plus its index, such as Translate0.
        std::fprintf(out, " JointNode::%s%d = ", label, static_cast<int>(axis));
        const JointNode::Channel& channel = group[axis];
        const std::size_t keys = std::min(channel.times.size(), channel.values.size());
        for (std::size_t i = 0; i < keys; ++i) {
            std::fprintf(out, " %g,%g //", static_cast<double>(channel.times[i]),
                         static_cast<double>(channel.values[i]));
        }
        std::fprintf(out, "\n");
    }
}

}  // namespace

JointNode::JointNode(std::string nodeName, std::string parentName)
    : SceneBase(std::move(nodeName)), parent_(std::move(parentName)) {}

void JointNode::setTranslation(double x, double y, double z) {
    // w is 0 here, unlike the 1 that JOINT's translation starts with.
    trans_ = Vector4{x, y, z, 0.0};
}

void JointNode::setJointOrientation(double x, double y, double z) {
    jori_ = Vector4{x, y, z, 0.0};
}

bool JointNode::addTranslateKey(int axis, double time, double value) {
    return addKey(Translate, axis, time, value);
}

bool JointNode::addRotateKey(int axis, double time, double value) {
    return addKey(Rotate, axis, time, value);
}

int JointNode::apply(JOINT& joint, std::int32_t startFrame, std::int32_t endFrame) const {
    // Each assignment replaces the joint's previous curve and destroys it.
    joint.translateX = buildCurve(Translate[0], ChannelUnit::asStored, startFrame, endFrame);
    joint.translateY = buildCurve(Translate[1], ChannelUnit::asStored, startFrame, endFrame);
    joint.translateZ = buildCurve(Translate[2], ChannelUnit::asStored, startFrame, endFrame);
    joint.rotateX = buildCurve(Rotate[0], ChannelUnit::radiansToDegrees, startFrame, endFrame);
    joint.rotateY = buildCurve(Rotate[1], ChannelUnit::radiansToDegrees, startFrame, endFrame);
    joint.rotateZ = buildCurve(Rotate[2], ChannelUnit::radiansToDegrees, startFrame, endFrame);
    // Always 0; no channel can make apply fail.
    return 0;
}

void JointNode::dump(std::FILE* out) const {
    std::fprintf(out, "SceneBase::name_ = %s\n", name_.c_str());
    std::fprintf(out, " parent: %s\n", parent_.c_str());
    std::fprintf(out, " JointNode::trans_ = <<%g %g %g %g>>\n", trans_.x, trans_.y, trans_.z,
                 trans_.w);
    std::fprintf(out, " JointNode::jori_ = <<%g %g %g %g>>\n", jori_.x, jori_.y, jori_.z, jori_.w);
    dumpChannels(out, "Translate", Translate);
    dumpChannels(out, "Rotate", Rotate);
}

}  // namespace plimbo
