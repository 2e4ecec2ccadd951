/*
 * Finds which scene nodes act as the humanoid bones, and which morph targets with what weights
 * make up an expression, from a model's glTF JSON text. findHumanoid first reads a VRM 1.0 or 0.x
 * bone map, turns glTF node indexes into names as assimp gives them, and keeps only names the
 * scene has. If that map is not complete, it matches the scene's node names against rigNames and
 * uses the match only when it is complete. Empty or invalid JSON gives empty results rather than
 * an error.
 */
#include "Humanoid.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

namespace plimbo::import {

namespace {

using Json = nlohmann::json;

// Empty text, and text that fails to parse (discarded because exceptions are off), both become
// null JSON, which every is_object check below rejects.
Json parse(const std::string& text) {
    if (text.empty()) {
        return {};
    }
    Json json = Json::parse(text, nullptr, false);
    return json.is_discarded() ? Json{} : json;
}

// The unsigned char cast keeps tolower defined for bytes above 127. In the default C locale only
// ASCII letters change, so non-Latin names pass through unchanged.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Node names that mean a humanoid bone in the rigs in common use, lower case,
// with a "prefix:" (Mixamo's "mixamorig:") already removed.
struct BoneNames {
    const char* bone;
    std::vector<std::string> names;
};

// Bones are tried in list order, so earlier bones claim nodes first. hips lists "spine" last, so a
// rig with no other hips name gives its "spine" node to hips, and spine then needs "spine1" or a
// later name.
const std::vector<BoneNames>& rigNames() {
    static const std::vector<BoneNames> kNames = {
        {"hips", {"hips", "pelvis", "j_bip_c_hips", "センター", "下半身", "root.x", "spine"}},
        {"spine", {"spine", "spine1", "j_bip_c_spine", "上半身", "spine.001", "spine_01"}},
        {"chest", {"chest", "spine2", "j_bip_c_chest", "上半身2", "spine.002", "spine_02"}},
        {"neck", {"neck", "j_bip_c_neck", "首", "spine.004", "neck_01"}},
        {"head", {"head", "j_bip_c_head", "頭", "spine.006", "head.x"}},
        {"leftUpperArm",
         {"leftarm", "leftupperarm", "upper_arm.l", "j_bip_l_upperarm", "左腕", "upperarm_l"}},
        {"leftLowerArm",
         {"leftforearm", "leftlowerarm", "forearm.l", "j_bip_l_lowerarm", "左ひじ", "lowerarm_l"}},
        {"rightUpperArm",
         {"rightarm", "rightupperarm", "upper_arm.r", "j_bip_r_upperarm", "右腕", "upperarm_r"}},
        {"rightLowerArm",
         {"rightforearm", "rightlowerarm", "forearm.r", "j_bip_r_lowerarm", "右ひじ",
          "lowerarm_r"}},
    };
    return kNames;
}

// "Rig:DEF-upper_arm.L" becomes "upper_arm.l". Only the text after the last colon is kept, then
// "def-" and "org-" are cut in that order, so "def-org-x" becomes "x".
std::string stripPrefix(const std::string& name) {
    std::string text = lower(name);
    const auto colon = text.rfind(':');
    if (colon != std::string::npos) {
        text.erase(0, colon + 1);
    }
    for (const char* prefix : {"def-", "org-"}) {
        if (text.rfind(prefix, 0) == 0) {
            text.erase(0, std::char_traits<char>::length(prefix));
        }
    }
    return text;
}

// An out-of-range index gives an empty name, which callers skip.
std::string nodeName(int index, const std::vector<std::string>& nodeNames) {
    if (index < 0 || static_cast<std::size_t>(index) >= nodeNames.size()) {
        return {};
    }
    return nodeNames[static_cast<std::size_t>(index)];
}

// The glTF JSON's node names, in node order, as assimp names them.
std::vector<std::string> gltfNodeNames(const Json& json) {
    // Names are kept in index order, so a VRM node index maps straight to its name.
    std::vector<std::string> names;
    const Json* nodes = json.is_object() && json.contains("nodes") ? &json["nodes"] : nullptr;
    if (nodes == nullptr || !nodes->is_array()) {
        return names;
    }
    for (std::size_t i = 0; i < nodes->size(); ++i) {
        const Json& node = (*nodes)[i];
        if (node.is_object() && node.contains("name") && node["name"].is_string()) {
            names.push_back(node["name"].get<std::string>());
        } else {
            // assimp names an unnamed node after its place in the list.
            names.push_back("nodes[" + std::to_string(i) + "]");
        }
    }
    return names;
}

}  // namespace

// Requires hips, head, both upper arms, and spine or chest. Neck and lower arms are optional here.
bool HumanoidBones::complete() const {
    return nodes.count("hips") && nodes.count("head") && nodes.count("leftUpperArm") &&
           nodes.count("rightUpperArm") && (nodes.count("spine") || nodes.count("chest"));
}

// Returns a pointer into nodes, or null for an unmapped bone. It stays valid only while nodes is
// unchanged.
const std::string* HumanoidBones::node(const std::string& bone) const {
    const auto found = nodes.find(bone);
    return found == nodes.end() ? nullptr : &found->second;
}

HumanoidBones findHumanoid(const std::string& text, const std::vector<std::string>& sceneNodes) {
    HumanoidBones bones;
    const Json json = parse(text);
    const std::vector<std::string> gltfNames = gltfNodeNames(json);
    // VRMC_vrm is checked first, so a file with both extensions is read only for its 1.0 map.
    if (json.is_object() && json.contains("extensions") && json["extensions"].is_object()) {
        const Json& extensions = json["extensions"];
        // VRM 1.0: humanBones is an object keyed by bone name.
        if (extensions.contains("VRMC_vrm") && extensions["VRMC_vrm"].is_object()) {
            const Json& vrm = extensions["VRMC_vrm"];
            if (vrm.contains("humanoid") && vrm["humanoid"].is_object() &&
                vrm["humanoid"].contains("humanBones") &&
                vrm["humanoid"]["humanBones"].is_object()) {
                for (const auto& [bone, value] : vrm["humanoid"]["humanBones"].items()) {
                    if (value.is_object() && value.contains("node") &&
                        value["node"].is_number_integer()) {
                        const std::string name = nodeName(value["node"].get<int>(), gltfNames);
                        if (!name.empty()) {
                            // Bone keys are taken exactly as the file writes them.
                            bones.nodes[bone] = name;
                        }
                    }
                }
            }
        } else if (extensions.contains("VRM") && extensions["VRM"].is_object()) {
            // VRM 0.x: a list of {bone, node}.
            bones.vrm0 = true;
            // vrm0 is set as soon as the 0.x extension exists, even if its bone list is unusable,
            // and the name fallback copies it.
            const Json& vrm = extensions["VRM"];
            if (vrm.contains("humanoid") && vrm["humanoid"].is_object() &&
                vrm["humanoid"].contains("humanBones") &&
                vrm["humanoid"]["humanBones"].is_array()) {
                for (const Json& entry : vrm["humanoid"]["humanBones"]) {
                    if (entry.is_object() && entry.contains("bone") && entry["bone"].is_string() &&
                        entry.contains("node") && entry["node"].is_number_integer()) {
                        const std::string name = nodeName(entry["node"].get<int>(), gltfNames);
                        if (!name.empty()) {
                            bones.nodes[entry["bone"].get<std::string>()] = name;
                        }
                    }
                }
            }
        }
    }
    // Only bones whose nodes the scene has.
    for (auto bone = bones.nodes.begin(); bone != bones.nodes.end();) {
        const bool known =
            std::find(sceneNodes.begin(), sceneNodes.end(), bone->second) != sceneNodes.end();
        // erase returns the next iterator, which keeps the loop valid while it removes bones.
        bone = known ? std::next(bone) : bones.nodes.erase(bone);
    }
    if (bones.complete()) {
        return bones;
    }
    // Names of the common rigs; the first node that matches a bone wins and
    // no node serves two bones.
    HumanoidBones byName;
    byName.vrm0 = bones.vrm0;
    for (const BoneNames& entry : rigNames()) {
        for (const std::string& candidate : entry.names) {
            for (const std::string& node : sceneNodes) {
                if (stripPrefix(node) != candidate) {
                    continue;
                }
                const bool used = std::any_of(byName.nodes.begin(), byName.nodes.end(),
                                              [&](const auto& b) { return b.second == node; });
                // Once a bone is mapped, its later candidates are skipped, and a node already
                // taken by an earlier bone is not reused.
                if (!used && !byName.nodes.count(entry.bone)) {
                    byName.nodes[entry.bone] = node;
                }
            }
        }
    }
    // When neither map is complete, the filtered VRM map is returned, possibly partial or empty.
    return byName.complete() ? byName : bones;
}

std::vector<ExpressionBind> expressionTargets(const std::string& text,
                                              const std::string& expression) {
    std::vector<ExpressionBind> binds;
    const Json json = parse(text);
    if (!json.is_object() || !json.contains("meshes") || !json["meshes"].is_array() ||
        !json.contains("extensions") || !json["extensions"].is_object()) {
        return binds;
    }
    const Json& meshes = json["meshes"];
    // A mesh's target names, as assimp names its morph targets.
    auto targetName = [&](int mesh, int index) -> std::string {
        // Prefers the mesh-level extras.targetNames and falls back to the first primitive's.
        // Missing lists, bad indexes and non-string entries give an empty name, and empty names
        // are dropped.
        if (mesh < 0 || static_cast<std::size_t>(mesh) >= meshes.size() || index < 0) {
            return {};
        }
        const Json& m = meshes[static_cast<std::size_t>(mesh)];
        const Json* names = nullptr;
        if (m.contains("extras") && m["extras"].is_object() &&
            m["extras"].contains("targetNames")) {
            names = &m["extras"]["targetNames"];
        } else if (m.contains("primitives") && m["primitives"].is_array() &&
                   !m["primitives"].empty() && m["primitives"][0].is_object() &&
                   m["primitives"][0].contains("extras") &&
                   m["primitives"][0]["extras"].is_object() &&
                   m["primitives"][0]["extras"].contains("targetNames")) {
            names = &m["primitives"][0]["extras"]["targetNames"];
        }
        if (names == nullptr || !names->is_array() ||
            static_cast<std::size_t>(index) >= names->size() ||
            !(*names)[static_cast<std::size_t>(index)].is_string()) {
            return {};
        }
        return (*names)[static_cast<std::size_t>(index)].get<std::string>();
    };
    const Json& extensions = json["extensions"];
    if (extensions.contains("VRMC_vrm") && extensions["VRMC_vrm"].is_object()) {
        const Json& vrm = extensions["VRMC_vrm"];
        const Json* preset = nullptr;
        if (vrm.contains("expressions") && vrm["expressions"].is_object() &&
            vrm["expressions"].contains("preset") && vrm["expressions"]["preset"].is_object() &&
            vrm["expressions"]["preset"].contains(expression)) {
            // The expression name is looked up as an exact key among the presets.
            preset = &vrm["expressions"]["preset"][expression];
        }
        if (preset != nullptr && preset->is_object() && preset->contains("morphTargetBinds") &&
            (*preset)["morphTargetBinds"].is_array()) {
            // Without nodes, an empty array stands in, so every bind fails the index check.
            const Json& nodes = json.contains("nodes") ? json["nodes"] : Json::array();
            for (const Json& bind : (*preset)["morphTargetBinds"]) {
                if (!bind.is_object() || !bind.contains("node") || !bind.contains("index") ||
                    !bind["node"].is_number_integer() || !bind["index"].is_number_integer()) {
                    continue;
                }
                // A 1.0 bind points at a node; that node's mesh index is what targetName needs.
                const int node = bind["node"].get<int>();
                if (node < 0 || !nodes.is_array() ||
                    static_cast<std::size_t>(node) >= nodes.size() ||
                    !nodes[static_cast<std::size_t>(node)].is_object() ||
                    !nodes[static_cast<std::size_t>(node)].contains("mesh") ||
                    !nodes[static_cast<std::size_t>(node)]["mesh"].is_number_integer()) {
                    continue;
                }
                const std::string name =
                    targetName(nodes[static_cast<std::size_t>(node)]["mesh"].get<int>(),
                               bind["index"].get<int>());
                // A missing or non-numeric weight counts as 1.
                const double weight = bind.contains("weight") && bind["weight"].is_number()
                                          ? bind["weight"].get<double>()
                                          : 1.0;
                if (!name.empty()) {
                    binds.push_back({name, weight});
                }
            }
        }
    } else if (extensions.contains("VRM") && extensions["VRM"].is_object()) {
        const Json& vrm = extensions["VRM"];
        // Only "happy" is renamed, to the 0.x preset "joy". Other names are compared as given
        // against the lowercased presetName, so "Blink" in the file matches "blink".
        const std::string preset = expression == "happy" ? "joy" : expression;
        if (vrm.contains("blendShapeMaster") && vrm["blendShapeMaster"].is_object() &&
            vrm["blendShapeMaster"].contains("blendShapeGroups") &&
            vrm["blendShapeMaster"]["blendShapeGroups"].is_array()) {
            // Every group with a matching preset adds its binds, so duplicate groups add entries
            // twice.
            for (const Json& group : vrm["blendShapeMaster"]["blendShapeGroups"]) {
                if (!group.is_object() || !group.contains("presetName") ||
                    !group["presetName"].is_string() ||
                    lower(group["presetName"].get<std::string>()) != preset ||
                    !group.contains("binds") || !group["binds"].is_array()) {
                    continue;
                }
                for (const Json& bind : group["binds"]) {
                    if (!bind.is_object() || !bind.contains("mesh") || !bind.contains("index") ||
                        !bind["mesh"].is_number_integer() || !bind["index"].is_number_integer()) {
                        continue;
                    }
                    // Weight 100 becomes 1.0 and 50 becomes 0.5. A missing weight defaults to 1.0
                    // without the division.
                    const std::string name =
                        targetName(bind["mesh"].get<int>(), bind["index"].get<int>());
                    // 0.x weights run to 100.
                    const double weight = bind.contains("weight") && bind["weight"].is_number()
                                              ? bind["weight"].get<double>() / 100.0
                                              : 1.0;
                    if (!name.empty()) {
                        binds.push_back({name, weight});
                    }
                }
            }
        }
    }
    return binds;
}

}  // namespace plimbo::import
