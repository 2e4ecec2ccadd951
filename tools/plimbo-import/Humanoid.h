// Finding a humanoid skeleton in a model: the VRM humanoid extension of the
// glTF JSON (VRM 1.0 "VRMC_vrm" and 0.x "VRM"), otherwise the bone names of
// the common rigs (Mixamo, Rigify and metarig, MMD, VRoid). Bones are named
// as VRM names them ("hips", "head", "rightUpperArm", ...).
#pragma once

#include <map>
#include <string>
#include <vector>

namespace plimbo::import {

struct HumanoidBones {
    std::map<std::string, std::string> nodes;  // VRM bone name -> node name
    bool vrm0 = false;                         // VRM 0.x: the avatar faces -z

    bool complete() const;  // hips, a spine, head and both upper arms
    const std::string* node(const std::string& bone) const;
};

// A morph target an expression drives, by the target's name.
struct ExpressionBind {
    std::string target;
    double weight = 1.0;
};

// `nodeNames` are the scene's node names in glTF node order when the model
// is glTF (assimp keeps them), otherwise any order.
HumanoidBones findHumanoid(const std::string& json, const std::vector<std::string>& nodeNames);

// The morph targets of a VRM expression ("blink", "happy"; VRM 0.x "joy"
// for "happy"), empty when the file has none.
std::vector<ExpressionBind> expressionTargets(const std::string& json,
                                              const std::string& expression);

}  // namespace plimbo::import
