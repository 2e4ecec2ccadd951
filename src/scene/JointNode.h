// Downloaded animation for one joint: translate and rotate keys per axis in
// single precision (rotations in radians), plus the translation, orientation
// and parent name that the feed gives but that are only kept and dumped.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "math/Vector4.h"
#include "scene/SceneBase.h"

namespace plimbo {

class JointNode : public SceneBase {
  public:
    struct Channel {
        std::vector<float> times;   // frames
        std::vector<float> values;  // parallel to times
    };

    JointNode(std::string nodeName, std::string parentName);

    // trans_ / jori_ = (x, y, z, 0).
    void setTranslation(double x, double y, double z);
    void setJointOrientation(double x, double y, double z);
    // Append a key, narrowed to float, to axis 0 (x), 1 (y) or 2 (z); false
    // and nothing stored for any other axis.
    bool addTranslateKey(int axis, double time, double value);
    bool addRotateKey(int axis, double time, double value);

    // Replaces the joint's translate and rotate curves by curves built from
    // the channels (flat tangents, rotations converted to degrees), each baked
    // over startFrame..endFrame. A channel without keys still replaces its
    // curve, with one that evaluates to 0. Scale curves are left alone.
    // Returns 0.
    int apply(JOINT& joint, std::int32_t startFrame, std::int32_t endFrame) const override;
    void dump(std::FILE* out) const override;

    std::string parent_;
    Vector4 trans_;
    Vector4 jori_;
    std::array<Channel, 3> Translate;
    std::array<Channel, 3> Rotate;
};

}  // namespace plimbo
