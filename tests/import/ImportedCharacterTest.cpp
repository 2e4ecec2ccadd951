// What plimbo-import makes of particular models, read back through the
// program's loader: morph targets as blend shapes following their clip, the
// generated actions of a humanoid without clips, VRM 0.x avatars like VRM
// 1.0 ones, and one clear line for models it cannot take.
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <assimp/Importer.hpp>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "CharacterFiles.h"
#include "animation/Skeleton.h"
#include "data/DataFileReader.h"
#include "grammar/CharacterLoad.h"
#include "render/TempDir.h"
#include "scene/JOINT.h"
#include "scene/MESH.h"
#include "support/FakePlatform.h"
#include "support/TestViewer.h"

namespace plimbo {
namespace {

namespace fs = std::filesystem;

const std::string kOwn = std::string(PLIMBO_SOURCE_DIR) + "/tests/import/models";
const std::string kAssimp = PLIMBO_ASSIMP_MODELS;

// The whole file is read as bytes; a missing file gives an empty string.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// An imported character loaded from its own folder, as the program runs it.
struct Loaded {
    // The temporary folder lives as long as the object, so the loaded files remain available.
    test::TempDir folder;
    testing::TestViewer viewer;
    testing::TestWindow window;
    testing::FakeMessageBox messageBox;
    bool ok = false;

    // A failed import leaves `ok` false and writes nothing.
    explicit Loaded(const import::ImportOutcome& outcome) {
        if (!outcome.ok) {
            return;
        }
        for (const auto& [name, bytes] : outcome.files) {
            std::ofstream(folder.file(name), std::ios::binary) << bytes;
        }
        const fs::path previous = fs::current_path();
        // Loading runs inside the folder so that "data.glj" and the files it names are found; the
        // previous directory is set back afterwards.
        fs::current_path(folder.path());
        viewer.window = &window;
        DataFileReader reader;
        // The load counts only when it succeeds and no message box was shown.
        ok = loadCharacterData(reader, "data.glj", viewer, messageBox) && messageBox.shown.empty();
        fs::current_path(previous);
    }

    // This returns null when no joint has the name.
    const JOINT* joint(const std::string& name) const { return viewer.model.findJoint(name); }
    // Joint world matrices at a frame, with the curves driving the joints.
    void pose(int frame) {
        std::int32_t deform = 0;
        runJointPass(viewer.model, {static_cast<double>(frame), 1, true}, deform);
    }
};

TEST(ImportedMorphTargets, BecomeBlendShapesThatFollowTheClip) {
    const std::string path =
        kAssimp + "/glTF2/glTF-Sample-Models/AnimatedMorphCube-glTF/AnimatedMorphCube.gltf";
    if (!fs::exists(path)) {
        GTEST_SKIP() << path << " is not installed";
    }
    Loaded loaded(import::importCharacter(path, {}));
    ASSERT_TRUE(loaded.ok);
    const CharacterModel& model = loaded.viewer.model;
    const MESH* base = model.meshAt(model.findMesh("Cube"));
    ASSERT_NE(base, nullptr);
    ASSERT_EQ(base->blendTargets.size(), 2u);

    Assimp::Importer importer;
    // Flags 0 mean no post-processing, so the morph keys are as the file stores them.
    const aiScene* scene = importer.ReadFile(path, 0);
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->mNumAnimations, 1u);
    const aiMeshMorphAnim& channel = *scene->mAnimations[0]->mMorphMeshChannels[0];
    const double tps = scene->mAnimations[0]->mTicksPerSecond;
    const ActionRecord& clip = loaded.viewer.animation.actions[0];
    // At every key of the clip, the weights the viewer evaluates are the
    // model's own.
    int compared = 0;
    for (unsigned k = 0; k < channel.mNumKeys; ++k) {
        // The key time in ticks is turned into seconds and then into frames at 30 per second after
        // the clip's start; a key at 500 ticks with 1000 ticks per second lands 15 frames in.
        const double frame = clip.startFrame + channel.mKeys[k].mTime / tps * 30.0;
        // Weights are evaluated only at whole frames, so keys between frames are skipped.
        if (std::fabs(frame - std::round(frame)) > 1e-6) {
            continue;
        }
        for (unsigned v = 0; v < channel.mKeys[k].mNumValuesAndWeights; ++v) {
            // mValues[v] is the morph target's index, which must match the order of the mesh's
            // blend weights.
            const ANIM& weight = *base->blendWeights[channel.mKeys[k].mValues[v]];
            EXPECT_NEAR(weight.evaluate(static_cast<std::int32_t>(std::lround(frame))),
                        channel.mKeys[k].mWeights[v], 0.001)
                << "key " << k << " target " << channel.mKeys[k].mValues[v];
        }
        ++compared;
    }
    EXPECT_GT(compared, 2);
    // The rest pose shows the base shape.
    EXPECT_EQ(base->blendWeights[0]->evaluate(1), 0.0);
}

// How far any joint turns away from its pose at the action's start, over
// the action (the largest change of a rotation matrix element).
double largestTurn(Loaded& loaded, const ActionRecord& action) {
    std::vector<Matrix4> start;
    loaded.pose(action.startFrame);
    for (const auto& joint : loaded.viewer.model.joints) {
        start.push_back(joint->worldMatrix);
    }
    double largest = 0.0;
    for (int frame = action.startFrame; frame <= action.endFrame; frame += 5) {
        loaded.pose(frame);
        for (std::size_t j = 0; j < start.size(); ++j) {
            const Matrix4& m = loaded.viewer.model.joints[j]->worldMatrix;
            // Elements 0–2, 4–6 and 8–10 are the rotation part; the translation elements are left
            // out.
            for (const std::size_t e : {0, 1, 2, 4, 5, 6, 8, 9, 10}) {
                // Divided by the placement's scale, which the root carries.
                largest =
                    std::max(largest, std::fabs(m[e] - start[j][e]) /
                                          std::fabs(loaded.viewer.model.joints[0]->worldMatrix[5]));
            }
        }
    }
    return largest;
}

TEST(ImportedHumanoid, WithoutClipsGetsActionsThatMoveAndClickableHeadAndBody) {
    Loaded loaded(import::importCharacter(kOwn + "/human_male.vrm", {}));
    ASSERT_TRUE(loaded.ok);
    const AnimationManager& animation = loaded.viewer.animation;
    // The humanoid's generated actions are expected to give randomMax 5.
    EXPECT_EQ(animation.randomMax, 5);
    ASSERT_EQ(animation.actions[99].messages.size(), 1u) << "no greeting message";
    EXPECT_NE(animation.actions[99].messages[0].text.find("Hello"), std::string::npos);
    for (const char* name :
         {"idle", "greeting", "wave", "nod", "lookaround", "hop", "bow", "head", "body"}) {
        const std::int32_t index = animation.findActionByName(name);
        ASSERT_GE(index, 0) << name;
        const ActionRecord& action = animation.actions[static_cast<std::size_t>(index)];
        // Every action turns some joint by more than two degrees.
        EXPECT_GT(largestTurn(loaded, action), 0.03) << name;
    }
    EXPECT_EQ(animation.actions[0].name, "idle");
    EXPECT_EQ(animation.actions[99].name, "greeting");
    const CharacterModel& model = loaded.viewer.model;
    // Each proxy must exist as a pickable mesh and be hidden, so clicks reach it without it being
    // drawn.
    for (const char* proxy : {"head", "body"}) {
        const auto found = std::find_if(model.meshes.begin(), model.meshes.end(),
                                        [&](const auto& m) { return m->pickingName == proxy; });
        ASSERT_NE(found, model.meshes.end()) << proxy;
        EXPECT_FALSE((*found)->shown);
    }
    // Waving lifts the right hand above the head.
    const ActionRecord& wave =
        animation.actions[static_cast<std::size_t>(animation.findActionByName("wave"))];
    loaded.pose((wave.startFrame + wave.endFrame) / 2);
    // The avatar's nodes have no names: assimp numbers them.
    const std::string glb = readBytes(kOwn + "/human_male.vrm");
    // A glb has a 12-byte header, then the JSON chunk's length at byte 12, its type at 16 and its
    // text from byte 20. Only the length's low two bytes are read here, which covers JSON shorter
    // than 64 KiB.
    const auto json = nlohmann::json::parse(glb.substr(
        20, static_cast<unsigned char>(glb[12]) | static_cast<unsigned char>(glb[13]) << 8));
    const auto& bones = json["extensions"]["VRMC_vrm"]["humanoid"]["humanBones"];
    const JOINT* hand =
        loaded.joint("nodes[" + std::to_string(bones["rightHand"]["node"].get<int>()) + "]");
    const JOINT* head =
        loaded.joint("nodes[" + std::to_string(bones["head"]["node"].get<int>()) + "]");
    ASSERT_TRUE(hand != nullptr && head != nullptr);
    // Element 7 is the world y translation.
    EXPECT_GT(hand->worldMatrix[7], head->worldMatrix[7]);
}

// The glb's JSON chunk replaced (padded to four bytes, as the format wants).
std::string withJson(const std::string& glb, const nlohmann::json& json) {
    // The full four-byte length is read here, so the old chunk is skipped exactly.
    const std::uint32_t oldLength =
        static_cast<unsigned char>(glb[12]) | static_cast<unsigned char>(glb[13]) << 8 |
        static_cast<unsigned char>(glb[14]) << 16 |
        static_cast<std::uint32_t>(static_cast<unsigned char>(glb[15])) << 24;
    std::string text = json.dump();
    while (text.size() % 4 != 0) {
        text += ' ';
    }
    // The 12-byte header is kept, and its total length is rewritten at bytes 8–11 once the size is
    // known.
    std::string out = glb.substr(0, 12);
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            out += static_cast<char>((v >> (8 * i)) & 0xFF);
        }
    };
    put32(static_cast<std::uint32_t>(text.size()));
    out += "JSON";
    out += text;
    // Everything after the old JSON chunk, such as a binary chunk, is copied unchanged.
    out += glb.substr(20 + oldLength);
    const std::uint32_t total = static_cast<std::uint32_t>(out.size());
    for (int i = 0; i < 4; ++i) {
        out[static_cast<std::size_t>(8 + i)] = static_cast<char>((total >> (8 * i)) & 0xFF);
    }
    return out;
}

// The same with a new binary chunk after the JSON (`glb` ends after its JSON
// chunk).
std::string withJsonAndBin(const std::string& glb, const nlohmann::json& json,
                           const std::string& bin) {
    // The binary chunk's header is its length and then "BIN" followed by a zero byte; callers pad
    // `bin` to four bytes before calling.
    std::string out = withJson(glb, json);
    for (int i = 0; i < 4; ++i) {
        out += static_cast<char>((bin.size() >> (8 * i)) & 0xFF);
    }
    out += "BIN";
    out += '\0';
    out += bin;
    const std::uint32_t total = static_cast<std::uint32_t>(out.size());
    for (int i = 0; i < 4; ++i) {
        out[static_cast<std::size_t>(8 + i)] = static_cast<char>((total >> (8 * i)) & 0xFF);
    }
    return out;
}

// This maps index 0 to x and 1 to y; any other index gives z.
double component(const Vector4& v, int k) {
    return k == 0 ? v.x : k == 1 ? v.y : v.z;
}

// VRM 0.x keeps the humanoid as a list of {bone, node} under "VRM" and its
// avatars face -z: the same avatar in that layout, turned half round.
std::string asVrm0(const std::string& glb) {
    const std::uint32_t length =
        static_cast<unsigned char>(glb[12]) | static_cast<unsigned char>(glb[13]) << 8;
    nlohmann::json json = nlohmann::json::parse(glb.substr(20, length));
    nlohmann::json bones = nlohmann::json::array();
    for (const auto& [bone, value] :
         json["extensions"]["VRMC_vrm"]["humanoid"]["humanBones"].items()) {
        bones.push_back({{"bone", bone}, {"node", value["node"]}});
    }
    json["extensions"].erase("VRMC_vrm");
    json["extensions"]["VRM"] = {{"specVersion", "0.0"}, {"humanoid", {{"humanBones", bones}}}};
    json["extensionsUsed"] = {"VRM"};
    // The scene used is the file's "scene", or 0 when that is absent.
    nlohmann::json& scene = json["scenes"][json.value("scene", 0)];
    // The quaternion (0,1,0,0) in x y z w is a half turn about y. The new node adopts the old
    // roots and becomes the scene's only root.
    json["nodes"].push_back(
        {{"name", "turned"}, {"rotation", {0, 1, 0, 0}}, {"children", scene["nodes"]}});
    scene["nodes"] = {json["nodes"].size() - 1};
    return withJson(glb, json);
}

TEST(ImportedHumanoid, Vrm0LayoutImportsAsTheSameCharacterFacingTheCamera) {
    const std::string vrm1 = readBytes(kOwn + "/human_male.vrm");
    Loaded one(import::importCharacterBytes(vrm1, "vrm", {}));
    Loaded zero(import::importCharacterBytes(asVrm0(vrm1), "vrm", {}));
    ASSERT_TRUE(one.ok && zero.ok);
    EXPECT_GE(zero.viewer.animation.findActionByName("head"), 0) << "humanoid not found";
    const MESH* a = one.viewer.model.meshAt(0);
    const MESH* b = zero.viewer.model.meshAt(0);
    ASSERT_TRUE(a != nullptr && b != nullptr);
    ASSERT_EQ(a->vertices.size(), b->vertices.size());
    double largest = 0.0;
    for (std::size_t v = 0; v < a->vertices.size(); ++v) {
        for (int k = 0; k < 3; ++k) {
            largest = std::max(largest, std::fabs(component(a->vertices[v].restPosition, k) -
                                                  component(b->vertices[v].restPosition, k)));
        }
    }
    // Rest positions must agree within 0.01, so the half turn is undone on import.
    EXPECT_LT(largest, 0.01);
}

// The avatar with one clip on its right upper arm: the arm's rest turn
// followed by 50 degrees about its own z axis over one second. `asMotion`
// writes it as a VRM Animation file (no meshes, the humanoid under
// VRMC_vrm_animation), otherwise as the avatar with the clip in it.
std::string withArmClip(const std::string& glb, bool asMotion) {
    const std::uint32_t length =
        static_cast<unsigned char>(glb[12]) | static_cast<unsigned char>(glb[13]) << 8;
    nlohmann::json json = nlohmann::json::parse(glb.substr(20, length));
    auto& bones = json["extensions"]["VRMC_vrm"]["humanoid"]["humanBones"];
    const int arm = bones["rightUpperArm"]["node"].get<int>();
    const auto rest = json["nodes"][static_cast<std::size_t>(arm)]["rotation"];
    // glTF stores rotations as x y z w.
    const double rw = rest[3], rx = rest[0], ry = rest[1], rz = rest[2];
    // A 50-degree turn about z is the quaternion (0, 0, sin 25°, cos 25°).
    const double half = 50.0 * M_PI / 360.0;
    const double dw = std::cos(half), dz = std::sin(half);
    // rest * delta (delta about z), as x y z w.
    const float turned[4] = {
        static_cast<float>(rx * dw + ry * dz), static_cast<float>(ry * dw - rx * dz),
        static_cast<float>(rz * dw + rw * dz), static_cast<float>(rw * dw - rz * dz)};
    // This is the binary chunk's data: everything after the JSON and the chunk's 8-byte header.
    std::string bin = glb.substr(20 + length + 8);
    while (bin.size() % 4 != 0) {
        bin += '\0';
    }
    // The new floats start at an aligned offset: two key times, then the rest quaternion, then the
    // turned one.
    const std::size_t offset = bin.size();
    auto putFloat = [&](float v) { bin.append(reinterpret_cast<const char*>(&v), 4); };
    putFloat(0.0f);
    putFloat(1.0f);
    for (const double v : {rx, ry, rz, rw}) {
        putFloat(static_cast<float>(v));
    }
    for (const float v : turned) {
        putFloat(v);
    }
    json["buffers"][0]["byteLength"] = bin.size();
    const std::size_t views = json["bufferViews"].size();
    // The views hold 8 bytes for the two times and 32 bytes for the two quaternions.
    json["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", 8}});
    json["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", offset + 8}, {"byteLength", 32}});
    const std::size_t accessors = json["accessors"].size();
    // 5126 is glTF's float component type; the time accessor carries min and max, as glTF requires
    // of animation inputs.
    json["accessors"].push_back({{"bufferView", views},
                                 {"componentType", 5126},
                                 {"count", 2},
                                 {"type", "SCALAR"},
                                 {"min", {0.0}},
                                 {"max", {1.0}}});
    json["accessors"].push_back(
        {{"bufferView", views + 1}, {"componentType", 5126}, {"count", 2}, {"type", "VEC4"}});
    json["animations"] = {
        {{"name", "raise"},
         {"channels", {{{"sampler", 0}, {"target", {{"node", arm}, {"path", "rotation"}}}}}},
         {"samplers", {{{"input", accessors}, {"output", accessors + 1}}}}}};
    if (asMotion) {
        // The motion file keeps the nodes but drops every mesh and skin, and the avatar's
        // extension is replaced by the animation extension with the same bones.
        for (auto& node : json["nodes"]) {
            node.erase("mesh");
            node.erase("skin");
        }
        for (const char* key : {"meshes", "skins", "materials", "textures", "images"}) {
            json.erase(key);
        }
        json["extensions"] = {{"VRMC_vrm_animation",
                               {{"specVersion", "1.0"}, {"humanoid", {{"humanBones", bones}}}}}};
        json["extensionsUsed"] = {"VRMC_vrm_animation"};
    }
    return withJsonAndBin(glb.substr(0, 20 + length), json, bin);
}

TEST(ImportedHumanoid, VrmAnimationMotionMovesTheAvatarAsTheSameClipInTheModelDoes) {
    const std::string avatar = readBytes(kOwn + "/human_male.vrm");
    test::TempDir files;
    const std::string motion = files.file("raise.vrma");
    std::ofstream(motion, std::ios::binary) << withArmClip(avatar, true);
    const std::string model = files.file("avatar.vrm");
    std::ofstream(model, std::ios::binary) << avatar;
    import::ImportOptions options;
    options.motions.push_back({"raise", motion});
    // The window height given as an option must reach the loaded character's geometry.
    options.windowHeight = 400;
    Loaded retargeted(import::importCharacter(model, options));
    Loaded direct(import::importCharacterBytes(withArmClip(avatar, false), "vrm", {}));
    ASSERT_TRUE(retargeted.ok && direct.ok);
    EXPECT_EQ(retargeted.viewer.geometry.windowHeight, 400);
    const AnimationManager& animation = retargeted.viewer.animation;
    const std::int32_t index = animation.findActionByName("raise");
    ASSERT_GE(index, 0);
    const ActionRecord& raise = animation.actions[static_cast<std::size_t>(index)];
    const ActionRecord& clip = direct.viewer.animation.actions[0];
    // Both actions must span the same number of frames so that steps line up.
    ASSERT_EQ(raise.endFrame - raise.startFrame, clip.endFrame - clip.startFrame);
    for (const int step :
         {0, (clip.endFrame - clip.startFrame) / 2, clip.endFrame - clip.startFrame}) {
        retargeted.pose(raise.startFrame + step);
        direct.pose(clip.startFrame + step);
        double largest = 0.0;
        for (const auto& joint : direct.viewer.model.joints) {
            const JOINT* other = retargeted.joint(joint->name);
            ASSERT_NE(other, nullptr) << joint->name;
            // Only joint positions are compared, within 0.05 at each step.
            for (const std::size_t e : {3, 7, 11}) {
                largest =
                    std::max(largest, std::fabs(joint->worldMatrix[e] - other->worldMatrix[e]));
            }
        }
        EXPECT_LT(largest, 0.05) << "at step " << step;
    }
    // The arm did move.
    EXPECT_GT(largestTurn(retargeted, raise), 0.3);
}

// The avatar with a morph target on its mesh (every vertex 1 cm up) that a
// VRM 1.0 "blink" expression drives, as avatars with faces have.
std::string withBlinkExpression(const std::string& glb) {
    const std::uint32_t length =
        static_cast<unsigned char>(glb[12]) | static_cast<unsigned char>(glb[13]) << 8;
    nlohmann::json json = nlohmann::json::parse(glb.substr(20, length));
    nlohmann::json& primitive = json["meshes"][0]["primitives"][0];
    // The vertex count comes from the POSITION accessor of the first primitive, and the morph
    // target gets one entry per vertex.
    const std::size_t count =
        json["accessors"][primitive["attributes"]["POSITION"].get<std::size_t>()]["count"];
    std::string bin = glb.substr(20 + length + 8);
    while (bin.size() % 4 != 0) {
        bin += '\0';
    }
    const std::size_t offset = bin.size();
    for (std::size_t v = 0; v < count; ++v) {
        for (const float c : {0.0f, 0.01f, 0.0f}) {
            bin.append(reinterpret_cast<const char*>(&c), 4);
        }
    }
    json["buffers"][0]["byteLength"] = bin.size();
    json["bufferViews"].push_back(
        {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", count * 12}});
    json["accessors"].push_back({{"bufferView", json["bufferViews"].size() - 1},
                                 {"componentType", 5126},
                                 {"count", count},
                                 {"type", "VEC3"},
                                 {"min", {0.0, 0.01, 0.0}},
                                 {"max", {0.0, 0.01, 0.0}}});
    primitive["targets"] = {{{"POSITION", json["accessors"].size() - 1}}};
    json["meshes"][0]["extras"] = {{"targetNames", {"eyes_shut"}}};
    // The last node that has a mesh is the one bound by the expression.
    std::size_t meshNode = 0;
    for (std::size_t n = 0; n < json["nodes"].size(); ++n) {
        meshNode = json["nodes"][n].contains("mesh") ? n : meshNode;
    }
    // The blink preset drives target 0 of that node's mesh at full weight.
    json["extensions"]["VRMC_vrm"]["expressions"] = {
        {"preset",
         {{"blink",
           {{"morphTargetBinds", {{{"node", meshNode}, {"index", 0}, {"weight", 1.0}}}}}}}}};
    return withJsonAndBin(glb.substr(0, 20 + length), json, bin);
}

TEST(ImportedHumanoid, BlinksInTheIdleActionThroughItsBlinkExpression) {
    Loaded loaded(import::importCharacterBytes(
        withBlinkExpression(readBytes(kOwn + "/human_male.vrm")), "vrm", {}));
    ASSERT_TRUE(loaded.ok);
    const CharacterModel& model = loaded.viewer.model;
    const auto base = std::find_if(model.meshes.begin(), model.meshes.end(),
                                   [](const auto& m) { return !m->blendTargets.empty(); });
    ASSERT_NE(base, model.meshes.end());
    ASSERT_EQ((*base)->blendTargets.size(), 1u);
    const ANIM& weight = *(*base)->blendWeights[0];
    const ActionRecord& idle = loaded.viewer.animation.actions[0];
    // The lowest and highest blink weights over idle must be 0 and 1, so the eyes both open and
    // fully shut.
    double open = 1.0, shut = 0.0;
    for (int frame = idle.startFrame; frame <= idle.endFrame; ++frame) {
        open = std::min(open, weight.evaluate(frame));
        shut = std::max(shut, weight.evaluate(frame));
    }
    EXPECT_EQ(open, 0.0);
    EXPECT_EQ(shut, 1.0);
    EXPECT_EQ(weight.evaluate(1), 0.0) << "the rest pose has its eyes open";
}

struct BadModel {
    const char* name;
    std::string path;
    std::string message;  // a part of the one line the import gives
};

void PrintTo(const BadModel& model, std::ostream* out) {
    *out << model.name;
}

class BadModelImport : public ::testing::TestWithParam<BadModel> {};

TEST_P(BadModelImport, FailsWithOneClearLine) {
    const BadModel& bad = GetParam();
    // Only files under the assimp models root may be skipped; the project's own cases always run,
    // so "Missing" exercises the read error.
    if (bad.path.rfind(kAssimp, 0) == 0 && !fs::exists(bad.path)) {
        GTEST_SKIP() << bad.path << " is not installed";
    }
    const import::ImportOutcome outcome = import::importCharacter(bad.path, {});
    EXPECT_FALSE(outcome.ok);
    // An empty message is found at position 0 of any string, so "NotAModel" checks only the
    // failure, the single line and the absence of files.
    EXPECT_NE(outcome.error.find(bad.message), std::string::npos) << outcome.error;
    EXPECT_EQ(outcome.error.find('\n'), std::string::npos) << outcome.error;
    EXPECT_TRUE(outcome.files.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Models, BadModelImport,
    ::testing::Values(
        BadModel{"Missing", kOwn + "/no-such-model.glb", "cannot read the file"},
        BadModel{"NotAModel", kOwn + "/README.md", ""},
        BadModel{"NoMesh", kAssimp + "/glTF2/TestNoRootNode/SceneWithoutNodes.gltf", "no mesh"},
        BadModel{"MissingBuffer", kAssimp + "/glTF2/MissingBin/BoxTextured.gltf",
                 "BoxTextured0.bin"},
        BadModel{"IndicesOutOfRange", kAssimp + "/glTF2/IndexOutOfRange/AllIndicesOutOfRange.gltf",
                 "no faces"},
        BadModel{"ClipBeyondTheTimeline", kOwn + "/long-clip.gltf", "108000 frames"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace plimbo
