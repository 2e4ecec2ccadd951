// plimbo-import against real models: each converts, the program's loader
// reads the result without a warning, the rest pose it draws covers the
// silhouette the model's own data gives (projected here straight from
// assimp's scene), and the joints of an animated model stand where assimp's
// keys put them.
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>
#include <png.h>

#include <assimp/Importer.hpp>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CharacterFiles.h"
#include "animation/Skeleton.h"
#include "data/DataFileReader.h"
#include "grammar/CharacterLoad.h"
#include "render/LoadInScene.h"
#include "render/SceneViewer.h"
#include "render/Snapshot.h"
#include "render/TempDir.h"
#include "scene/CAMERA.h"
#include "scene/JOINT.h"
#include "support/FakePlatform.h"

namespace plimbo {
namespace {

namespace fs = std::filesystem;

struct ModelCase {
    const char* name;  // the test's name
    std::string path;
    bool animated;  // compare joints over the first clip
    bool humanoid;  // generated actions and a head proxy
};

// Google Test calls this to print a parameter in its messages, so a failing case shows the model's
// full path rather than raw bytes.
void PrintTo(const ModelCase& model, std::ostream* out) {
    *out << model.path;
}

// Small models whose licences allow a copy are in the project; larger ones
// are used where the machine has them (PLIMBO_TEST_MODELS) and skipped
// elsewhere, like assimp's test models without the assimp-testmodels package.
const std::string kOwn = std::string(PLIMBO_SOURCE_DIR) + "/tests/import/models";
// These roots come from the build as macros; a case whose file is not under them is skipped by the
// test, not failed.
const std::string kShared = PLIMBO_TEST_MODELS;
const std::string kAssimp = PLIMBO_ASSIMP_MODELS;

// Each row names the test, gives the file, and says whether joints are compared over a clip
// (animated) and whether a "head" action must exist (humanoid); every other case expects "head" to
// be absent.
const ModelCase kModels[] = {
    {"Fox", kOwn + "/Fox.glb", true, false},
    {"RiggedFigure", kOwn + "/RiggedFigure.glb", true, false},
    {"RiggedSimple", kOwn + "/RiggedSimple.glb", true, false},
    {"HumanMaleVrm", kOwn + "/human_male.vrm", false, true},
    {"Robot", kShared + "/QuaterniusRobot/robot.glb", true, false},
    {"GenePmx", kShared + "/Gene/Gene_light.pmx", false, true},
    {"Testwuson", kAssimp + "/X/Testwuson.X", true, false},
    {"BcnEpileptic", kAssimp + "/X/BCN_Epileptic.X", false, false},
    {"ManMdl", kAssimp + "/MDL/MDL (HL1)/man.mdl", false, false},
    {"FbxSkeleton", kAssimp + "/FBX/animation_with_skeleton.fbx", true, false},
    {"SimpleSkin", kAssimp + "/glTF2/simple_skin/simple_skin.gltf", true, false},
    {"ColladaHuman", kAssimp + "/Collada/human.zae", false, false},
};

// The snapshot is taken at this width and height, the expected silhouette is rasterised on the
// same grid, and snapshotCoverage refuses a PNG of any other size so the two masks line up pixel
// for pixel.
constexpr int kSide = 256;

// ---- the model straight from assimp ---------------------------------------

// Node transforms at `seconds` into `clip` (its keys interpolated as assimp
// stores them), rest transforms for the nodes it does not animate.
std::map<const aiNode*, aiMatrix4x4> posedGlobals(const aiScene& scene, const aiAnimation* clip,
                                                  double seconds) {
    // Channels are looked up by node name; a second channel with the same name replaces the first.
    std::map<std::string, const aiNodeAnim*> channels;
    for (unsigned c = 0; clip != nullptr && c < clip->mNumChannels; ++c) {
        channels[clip->mChannels[c]->mNodeName.C_Str()] = clip->mChannels[c];
    }
    // Ticks per second fall back to 25 when the clip gives none or zero; for example, 0.5 s at 24
    // ticks per second is tick 12. With no clip there are no channels, so the tick is never used.
    const double tps = clip != nullptr && clip->mTicksPerSecond > 0 ? clip->mTicksPerSecond : 25.0;
    const double tick = seconds * tps;
    std::map<const aiNode*, aiMatrix4x4> globals;
    // The lambda takes itself as `self` to recurse; each node's global is its parent's global
    // times its own local matrix, starting from the identity at the root.
    auto walk = [&](auto& self, const aiNode* node, const aiMatrix4x4& parent) -> void {
        aiMatrix4x4 local = node->mTransformation;
        const auto found = channels.find(node->mName.C_Str());
        if (found != channels.end()) {
            const aiNodeAnim& ch = *found->second;
            aiVector3D scale, position;
            aiQuaternion rotation;
            // The rest transform is split into parts so that a component with no keys keeps its
            // rest value.
            local.Decompose(scale, rotation, position);
            // The search stops at the last key whose time is at or before the tick. For example,
            // with keys at 0, 10 and 20 and tick 15, k is 1 and the mix factor is 0.5.
            auto at = [&](const auto* keys, unsigned count, auto rest, auto mix) {
                if (count == 0) {
                    return rest;
                }
                unsigned k = 0;
                while (k + 1 < count && keys[k + 1].mTime <= tick) {
                    ++k;
                }
                // Before the first key the first value holds; at or past the last key (or with a
                // single key) the last value holds.
                if (k + 1 >= count || tick <= keys[0].mTime) {
                    return tick <= keys[0].mTime ? keys[0].mValue : keys[count - 1].mValue;
                }
                // Two keys at the same time give a span of zero, and the factor 0 then returns key
                // k's value.
                const double span = keys[k + 1].mTime - keys[k].mTime;
                return mix(keys[k].mValue, keys[k + 1].mValue,
                           static_cast<float>(span > 0 ? (tick - keys[k].mTime) / span : 0));
            };
            auto lerp = [](const aiVector3D& a, const aiVector3D& b, float t) {
                return a + (b - a) * t;
            };
            // The interpolated quaternion is normalised so that rebuilding the matrix adds no
            // scale.
            auto slerp = [](const aiQuaternion& a, const aiQuaternion& b, float t) {
                aiQuaternion out;
                aiQuaternion::Interpolate(out, a, b, t);
                return out.Normalize();
            };
            position = at(ch.mPositionKeys, ch.mNumPositionKeys, position, lerp);
            rotation = at(ch.mRotationKeys, ch.mNumRotationKeys, rotation, slerp);
            scale = at(ch.mScalingKeys, ch.mNumScalingKeys, scale, lerp);
            local = aiMatrix4x4(scale, rotation, position);
        }
        const aiMatrix4x4 global = parent * local;
        globals[node] = global;
        for (unsigned i = 0; i < node->mNumChildren; ++i) {
            self(self, node->mChildren[i], global);
        }
    };
    walk(walk, scene.mRootNode, aiMatrix4x4());
    return globals;
}

using Triangle = std::array<aiVector3D, 3>;

// Every triangle of the rest pose in the model's own space: skinned meshes
// through their bones' offset matrices, the others through their node.
std::vector<Triangle> restTriangles(const aiScene& scene) {
    // A null clip leaves every node at its own mTransformation, which gives the rest pose.
    const auto globals = posedGlobals(scene, nullptr, 0.0);
    std::vector<Triangle> triangles;
    // The map is ordered by node pointer, so triangles come out in no scene order; only the set
    // matters for coverage. A mesh shared by two nodes is emitted once for each node.
    for (const auto& [node, nodeGlobal] : globals) {
        for (unsigned i = 0; i < node->mNumMeshes; ++i) {
            const aiMesh& mesh = *scene.mMeshes[node->mMeshes[i]];
            std::vector<aiVector3D> points(mesh.mNumVertices);
            // A mesh with no bones is placed by the global of the node that holds it.
            if (mesh.mNumBones == 0) {
                for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
                    points[v] = nodeGlobal * mesh.mVertices[v];
                }
            } else {
                // `total` sums each vertex's weights so the weighted sum can be turned into an
                // average afterwards.
                std::vector<float> total(mesh.mNumVertices, 0.0f);
                for (unsigned b = 0; b < mesh.mNumBones; ++b) {
                    const aiBone& bone = *mesh.mBones[b];
                    // assimp links the bone to its node, or (for some formats) only
                    // names it.
                    const aiNode* boneNode =
                        bone.mNode != nullptr ? bone.mNode : scene.mRootNode->FindNode(bone.mName);
                    // The offset matrix takes the vertex into the bone's space and the bone's
                    // global brings it back into model space; with no node found, the mesh's own
                    // node is used instead.
                    const aiMatrix4x4 m =
                        (boneNode != nullptr ? globals.at(boneNode) : nodeGlobal) *
                        bone.mOffsetMatrix;
                    for (unsigned w = 0; w < bone.mNumWeights; ++w) {
                        const aiVertexWeight& vw = bone.mWeights[w];
                        points[vw.mVertexId] += (m * mesh.mVertices[vw.mVertexId]) * vw.mWeight;
                        total[vw.mVertexId] += vw.mWeight;
                    }
                }
                for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
                    // Dividing by the summed weight keeps weights that do not add up to one in
                    // scale (0.3 + 0.3 gives a divisor of 0.6). A vertex no bone weights falls
                    // back to its node's transform.
                    points[v] =
                        total[v] > 0 ? points[v] / total[v] : nodeGlobal * mesh.mVertices[v];
                }
            }
            for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
                // Only three-index faces are taken; points and lines are dropped, and
                // aiProcess_Triangulate in the test has already split polygons.
                if (mesh.mFaces[f].mNumIndices == 3) {
                    const unsigned* idx = mesh.mFaces[f].mIndices;
                    triangles.push_back({points[idx[0]], points[idx[1]], points[idx[2]]});
                }
            }
        }
    }
    return triangles;
}

// The model's rest box to the imported character's: one scale, the feet on
// the same floor and the same centre across.
struct Placement {
    // `scale` maps the model's height onto the character box's height and is used for all three
    // axes.
    double scale = 1.0;
    aiVector3D from, to;  // bottom centres
    // The point is moved relative to the model's bottom centre, scaled, then placed at the
    // character's bottom centre. For example, with from (0,0,0), to (0,1,0) and scale 2, the point
    // (1,1,0) becomes (2,3,0).
    aiVector3D apply(const aiVector3D& p) const {
        return to + (p - from) * static_cast<float>(scale);
    }
};

Placement placementOf(const std::vector<Triangle>& triangles, const BoundingBox& box) {
    // The bounds start beyond any real coordinate so that the first point sets both.
    aiVector3D lo(1e30f), hi(-1e30f);
    for (const Triangle& t : triangles) {
        for (const aiVector3D& p : t) {
            lo = aiVector3D(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
            hi = aiVector3D(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
        }
    }
    Placement placement;
    // Only the heights set the scale, so the widths may differ and the result is still uniform.
    placement.scale = (box.maximum[1] - box.minimum[1]) / (hi.y - lo.y);
    placement.from = aiVector3D((lo.x + hi.x) / 2, lo.y, (lo.z + hi.z) / 2);
    placement.to = aiVector3D((box.minimum[0] + box.maximum[0]) / 2, box.minimum[1],
                              (box.minimum[2] + box.maximum[2]) / 2);
    return placement;
}

// The pixels the triangles cover seen from the character's camera (no turn,
// looking down -z) with a vertical field of view, square window.
std::vector<bool> silhouette(const std::vector<Triangle>& triangles, const Placement& placement,
                             const aiVector3D& camera, double fieldOfView) {
    std::vector<bool> covered(kSide * kSide, false);
    // The focal length is 1/tan(half the vertical angle) with the angle in degrees; 90 degrees
    // gives a focal length of 1.
    const double focal = 1.0 / std::tan(fieldOfView * M_PI / 360.0);
    for (const Triangle& t : triangles) {
        double x[3], y[3];
        bool visible = true;
        for (int k = 0; k < 3; ++k) {
            // The camera has no turn, so eye space is the placed point minus the camera position.
            const aiVector3D eye = placement.apply(t[static_cast<std::size_t>(k)]) - camera;
            // A triangle with any corner not at least 1e-3 in front of the camera (negative z) is
            // dropped whole, which keeps the divide by -z away from zero.
            visible = visible && eye.z < -1e-3;
            // The projected coordinate in [-1,1] is mapped onto [0,kSide]. Eye (0.5,0,-1) with
            // focal 1 gives x = 1.5/2·256 = 192, and y is flipped so that up is row 0.
            x[k] = (eye.x / -eye.z * focal + 1) / 2 * kSide;
            y[k] = (1 - eye.y / -eye.z * focal) / 2 * kSide;
        }
        // This is twice the signed area. Its sign follows the winding, and dividing each edge
        // value by it makes "inside" positive for either winding, so no faces are culled.
        const double area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
        if (!visible || area == 0) {
            continue;
        }
        // The triangle's pixel box is clamped to the grid so that off-screen triangles only cost
        // their clipped part.
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min({x[0], x[1], x[2]}))));
        const int x1 =
            std::min(kSide - 1, static_cast<int>(std::ceil(std::max({x[0], x[1], x[2]}))));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min({y[0], y[1], y[2]}))));
        const int y1 =
            std::min(kSide - 1, static_cast<int>(std::ceil(std::max({y[0], y[1], y[2]}))));
        for (int py = y0; py <= y1; ++py) {
            for (int px = x0; px <= x1; ++px) {
                const double cx = px + 0.5, cy = py + 0.5;
                double e[3];
                for (int k = 0; k < 3; ++k) {
                    const int n = (k + 1) % 3;
                    // Each pixel centre is tested against the three normalised edge functions;
                    // zero on an edge counts as covered, so shared edges leave no gaps.
                    e[k] = ((x[n] - x[k]) * (cy - y[k]) - (cx - x[k]) * (y[n] - y[k])) / area;
                }
                if (e[0] >= 0 && e[1] >= 0 && e[2] >= 0) {
                    covered[static_cast<std::size_t>(py * kSide + px)] = true;
                }
            }
        }
    }
    return covered;
}

// The PNG is read through libpng's simplified API as RGBA, and a pixel counts as drawn when its
// alpha is above zero. It returns nothing when the file cannot be read or is not kSide square.
std::optional<std::vector<bool>> snapshotCoverage(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGBA;
    // The buffer is sized after the format is set to RGBA, so it holds four bytes per pixel.
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0 ||
        image.width != kSide || image.height != kSide) {
        png_image_free(&image);
        return std::nullopt;
    }
    std::vector<bool> covered(kSide * kSide);
    for (std::size_t i = 0; i < covered.size(); ++i) {
        // Alpha is the fourth byte of each pixel.
        covered[i] = pixels[i * 4 + 3] > 0;
    }
    return covered;
}

// This is the drawn-and-expected count over the drawn-or-expected count; 90 shared pixels out of
// 100 in either gives 0.9, exactly the test's threshold. Two empty masks give 0, so an empty
// picture never passes.
double intersectionOverUnion(const std::vector<bool>& a, const std::vector<bool>& b) {
    long both = 0, either = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        both += a[i] && b[i];
        either += a[i] || b[i];
    }
    return either > 0 ? static_cast<double>(both) / static_cast<double>(either) : 0.0;
}

// ---- the imported character through the program -----------------------------

class WorkingDirectory {
  public:
    // The previous directory is saved before the change, and the destructor puts it back, also
    // when an ASSERT returns early from the test. Copying is deleted so that the restore happens
    // only once.
    explicit WorkingDirectory(const fs::path& folder) : previous_(fs::current_path()) {
        fs::current_path(folder);
    }
    ~WorkingDirectory() { fs::current_path(previous_); }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

  private:
    fs::path previous_;
};

class ImportedModel : public ::testing::TestWithParam<ModelCase> {};

// The model is converted, its files are written to a temporary folder, the program loads and draws
// them, and the drawing is compared with assimp's own rest pose, then with its clip when the case
// is animated.
TEST_P(ImportedModel, LoadsCleanlyDrawsTheModelsSilhouetteAndFollowsItsClip) {
    const ModelCase& model = GetParam();
    if (!fs::exists(model.path)) {
        GTEST_SKIP() << model.path << " is not installed";
    }
    // The import runs with default options; the outcome holds file names mapped to their bytes,
    // and `error` explains a failure.
    const import::ImportOutcome outcome = import::importCharacter(model.path, {});
    ASSERT_TRUE(outcome.ok) << outcome.error;
    test::TempDir folder;
    for (const auto& [name, bytes] : outcome.files) {
        std::ofstream(folder.file(name), std::ios::binary) << bytes;
    }
    // The files are written first and the directory is changed afterwards, so loading during the
    // snapshot finds the data by relative name.
    const WorkingDirectory inFolder(folder.path());

    // The loader and the texture upload say nothing about the files.
    SceneState scene;
    SnapshotOptions options;
    options.outputPath = folder.file("rest.png");
    options.width = kSide;
    options.height = kSide;
    // Diagnostics go to a temporary file; seeking to its end gives the number of bytes written,
    // and any byte at all fails the check below.
    std::FILE* diagnostics = std::tmpfile();
    ::testing::internal::CaptureStderr();
    const SnapshotResult shot = takeSnapshot(options, scene, test::loadInScene, diagnostics);
    const std::string warnings = ::testing::internal::GetCapturedStderr();
    std::fseek(diagnostics, 0, SEEK_END);
    const long reported = std::ftell(diagnostics);
    std::fclose(diagnostics);
    ASSERT_TRUE(shot.ok) << shot.message;
    EXPECT_EQ(warnings, "");
    EXPECT_EQ(reported, 0) << "the snapshot reported missing textures or other trouble";

    const CharacterModel& character = scene.model;
    const AnimationManager& animation = scene.animation;
    // Action slot 0 holds idle and slot 99 holds the greeting; a negative number marks an empty
    // slot.
    ASSERT_GE(animation.actions[0].number, 0) << "no idle action";
    ASSERT_GE(animation.actions[99].number, 0) << "no greeting";
    EXPECT_GE(animation.findActionByName("body"), 0);
    // Only humanoids get a "head" action, so a non-humanoid with one fails as well.
    EXPECT_EQ(animation.findActionByName("head") >= 0, model.humanoid);

    Assimp::Importer importer;
    const std::string extension = fs::path(model.path).extension().string();
    // A .vrm file is a glb under another extension, so it is read from memory with the hint "glb".
    // PopulateArmatureData fills bone.mNode, which restTriangles prefers to a lookup by name.
    const aiScene* source =
        extension == ".vrm"
            ? nullptr
            : importer.ReadFile(model.path, aiProcess_Triangulate | aiProcess_PopulateArmatureData);
    if (extension == ".vrm") {
        std::ifstream in(model.path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        source = importer.ReadFileFromMemory(bytes.data(), bytes.size(),
                                             aiProcess_Triangulate | aiProcess_PopulateArmatureData,
                                             "glb");
    }
    ASSERT_NE(source, nullptr) << importer.GetErrorString();
    const std::vector<Triangle> triangles = restTriangles(*source);
    // assimp's rest triangles are fitted into the imported character's bounding box, which carries
    // them into the program's space.
    const Placement placement = placementOf(triangles, character.boundingBox);
    const CAMERA* camera = character.cameraAt(character.activeCamera);
    ASSERT_NE(camera, nullptr);
    const aiVector3D eye(static_cast<float>(evaluateOr(camera->translateX.get(), 1, 0)),
                         static_cast<float>(evaluateOr(camera->translateY.get(), 1, 0)),
                         static_cast<float>(evaluateOr(camera->translateZ.get(), 1, 0)));
    const auto drawn = snapshotCoverage(options.outputPath);
    ASSERT_TRUE(drawn.has_value());
    const auto expected = silhouette(triangles, placement, eye, camera->verticalFieldOfView);
    EXPECT_GE(intersectionOverUnion(*drawn, expected), 0.9);

    if (!model.animated) {
        return;
    }
    // The first clip is action 0: its joints at its start, middle and end.
    const aiAnimation* clip = nullptr;
    // The first clip that has node channels is taken; clips without them, such as morph-only ones,
    // are passed over.
    for (unsigned a = 0; a < source->mNumAnimations && clip == nullptr; ++a) {
        clip = source->mAnimations[a]->mNumChannels > 0 ? source->mAnimations[a] : nullptr;
    }
    ASSERT_NE(clip, nullptr);
    const ActionRecord& action = animation.actions[0];
    // Joint positions may be off by at most one percent of the character's height.
    const double height = character.boundingBox.maximum[1] - character.boundingBox.minimum[1];
    // Joints by their nodes' names; a name two nodes share is left out.
    std::map<std::string, const aiNode*> byName;
    // A name seen a second time is set to null, and later repeats fail to emplace again, so an
    // ambiguous name stays null.
    for (const auto& [node, m] : posedGlobals(*source, nullptr, 0.0)) {
        if (!byName.emplace(node->mName.C_Str(), node).second) {
            byName[node->mName.C_Str()] = nullptr;
        }
    }
    // Start, middle (integer division) and end frames are checked.
    for (const int frame :
         {action.startFrame, (action.startFrame + action.endFrame) / 2, action.endFrame}) {
        std::int32_t deform = 0;
        runJointPass(scene.model, {static_cast<double>(frame), 1, true}, deform);
        // Frames run at 30 per second from the action's start; frame start+15 is 0.5 s into the
        // clip.
        const auto globals = posedGlobals(*source, clip, (frame - action.startFrame) / 30.0);
        int compared = 0;
        for (const auto& joint : character.joints) {
            const auto node = byName.find(joint->name);
            if (node == byName.end() || node->second == nullptr) {
                continue;
            }
            const aiMatrix4x4& m = globals.at(node->second);
            // The node's origin is the translation column of its global; it is placed like the
            // triangles.
            const aiVector3D expectedAt = placement.apply(aiVector3D(m.a4, m.b4, m.c4));
            const Matrix4& world = joint->worldMatrix;
            // The joint's world matrix keeps its translation at elements 3, 7 and 11.
            const double dx = world[3] - expectedAt.x;
            const double dy = world[7] - expectedAt.y;
            const double dz = world[11] - expectedAt.z;
            EXPECT_LE(std::sqrt(dx * dx + dy * dy + dz * dz), 0.01 * height)
                << joint->name << " at frame " << frame << " off by " << dx << " " << dy << " "
                << dz;
            ++compared;
        }
        // At least one joint must match a node name in every checked frame, so a model whose names
        // all differ cannot pass silently.
        EXPECT_GT(compared, 0);
    }
}

// Test names come from each row's `name` field.
INSTANTIATE_TEST_SUITE_P(Models, ImportedModel, ::testing::ValuesIn(kModels),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace plimbo
