/*
 * Converts a scene read by assimp into an ImportedCharacter. The result has one joint per needed
 * node under an added root joint, meshes baked into rest-pose character space, blend targets, pick
 * boxes, a frame timeline of actions with baked per-frame curves, and a camera. Converter::run
 * fixes the order of steps, and each step reads what the one before left: the node lists and joint
 * maps, the rest poses in rest_ and restGlobal_, and then the per-joint, per-frame poses_ that
 * writeChannels turns into curves. Any step may throw Fail; convertModel catches it and hands the
 * character over only on success. Texture jobs gathered from the materials start decoding partway
 * through, and finishTextures collects them afterwards.
 */
#include "Conversion.h"

#include <assimp/scene.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <numbers>
#include <optional>
#include <set>

#include "GeneratedActions.h"
#include "Humanoid.h"
#include "TextureExport.h"
#include "Transform.h"

namespace plimbo::import {

namespace {

// Timeline rate: a clip time in seconds times 30 gives its frame offset.
constexpr double kFramesPerSecond = 30.0;
// Actions start at frame 10, and each reserved stretch is followed by kGap unused frames.
constexpr int kFirstActionFrame = 10;
constexpr int kGap = 10;
// The data file's limits (see the viewer's load limits).
constexpr int kMaxFrames = 108'000;
// 8ll << 20 is 8,388,608, the cap on joints × 6 × (frames + 1) that layOutTimeline checks.
constexpr long long kBakedEntryBudget = 8ll << 20;
constexpr std::size_t kMaxTextures = 128;
constexpr long long kMaxVertices = 2'000'000;

// A local transform split into translation, a unit quaternion and per-axis scale; scale defaults
// to 1 on each axis.
struct Pose {
    Vec3 t;
    Quaternion q;
    Vec3 s{1.0, 1.0, 1.0};
};

// Thrown anywhere in the conversion with a one-line reason, which convertModel turns into
// ConversionResult::error.
struct Fail {
    std::string message;
};

// Copies assimp's row-major float matrix into a double Mat4. a1, b1, c1 and d1 start the four
// rows, so rows[i][j] walks row i.
Mat4 widen(const aiMatrix4x4& a) {
    Mat4 m;
    const float* rows[4] = {&a.a1, &a.b1, &a.c1, &a.d1};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            m.at(i, j) = rows[i][j];
        }
    }
    return m;
}

// Splits a node matrix with assimp's Decompose and reorders the quaternion to w, x, y, z,
// normalising it before use.
Pose decompose(const aiMatrix4x4& m) {
    aiVector3D scale, position;
    aiQuaternion rotation;
    m.Decompose(scale, rotation, position);
    Pose p;
    p.t = {position.x, position.y, position.z};
    p.q = normalized({rotation.w, rotation.x, rotation.y, rotation.z});
    p.s = {scale.x, scale.y, scale.z};
    return p;
}

bool finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A word the data file reads back as one name: no blanks, quotes,
// parentheses or control bytes, at most 60 bytes, unique among `used`.
std::string safeName(const std::string& raw, const std::string& fallback,
                     std::set<std::string>& used) {
    // Each byte at or below space, DEL, quote, parenthesis or slash becomes '_', so "left arm(1)"
    // turns into "left_arm_1_".
    std::string name;
    for (unsigned char c : raw) {
        if (c <= 0x20 || c == 0x7F || c == '"' || c == '(' || c == ')' || c == '/') {
            name += '_';
        } else {
            name += static_cast<char>(c);
        }
    }
    // Names longer than 48 bytes are cut to 48. The loops then back past trailing continuation
    // bytes and their lead byte, so a split character goes whole. If the 48th byte is the lead
    // byte C3 of a two-byte character, it is popped and 47 bytes remain.
    if (name.size() > 48) {
        name.resize(48);
        // Do not leave half a UTF-8 character.
        while (!name.empty() && (static_cast<unsigned char>(name.back()) & 0xC0) == 0x80) {
            name.pop_back();
        }
        if (!name.empty() && static_cast<unsigned char>(name.back()) >= 0xC0) {
            name.pop_back();
        }
    }
    // Empty results and the words World and BBX are replaced by the fallback.
    if (name.empty() || name == "World" || name == "BBX") {
        name = fallback;
    }
    std::string unique = name;
    // Suffixes count up from 2 until a name is free: with "arm" and "arm_2" taken, the result is
    // "arm_3". The suffix comes after the 48-byte cut, and the result goes into `used` so later
    // calls see it.
    for (int n = 2; used.count(unique); ++n) {
        unique = name + '_' + std::to_string(n);
    }
    used.insert(unique);
    return unique;
}

struct NodeJoint {
    const aiNode* node = nullptr;
    int joint = -1;
};

// Keeps references, not copies, of the scene, its JSON, the options, the motions, the output
// character and the texture decoder; only the folder is copied. run() is the only public entry.
class Converter {
  public:
    Converter(const ModelFile& model, const std::string& folder, const ImportOptions& options,
              const std::vector<std::pair<std::string, const ModelFile*>>& motions,
              ImportedCharacter& out, TextureDecoding& textures)
        : scene_(*model.scene),
          json_(model.json),
          folder_(folder),
          options_(options),
          motions_(motions),
          out_(out),
          textures_(textures) {}

    // The order of steps matters. Joints need the kept nodes, and geometry needs restGlobal_.
    // Texture decoding needs the jobs that material() collects during buildGeometry, and placement
    // needs the mesh bounds. Proxies and the camera need the placed bounds, and writeChannels
    // consumes the poses that layOutTimeline fills.
    void run() {
        if (scene_.mRootNode == nullptr) {
            throw Fail{"the model has no scene graph"};
        }
        collectNodes();
        findHumanoidRig();
        buildJoints();
        buildGeometry();
        // The textures decode while the rest is built and the data file's
        // text is written.
        textures_.start(scene_, folder_, std::move(textureJobs_));
        placeCharacter();
        buildProxies();
        layOutTimeline();
        writeChannels();
        frameCamera();
        out_.greeting = "Hello! Nice to meet you.";
    }

  private:
    // ---- skeleton --------------------------------------------------------

    void collectNodes() {
        // Names of every bone and every animated node. Nodes are matched to them by name alone, so
        // two nodes sharing a bone's name are both kept.
        std::set<std::string> boneNames;
        for (unsigned m = 0; m < scene_.mNumMeshes; ++m) {
            const aiMesh* mesh = scene_.mMeshes[m];
            for (unsigned b = 0; b < mesh->mNumBones; ++b) {
                boneNames.insert(mesh->mBones[b]->mName.C_Str());
            }
        }
        for (unsigned a = 0; a < scene_.mNumAnimations; ++a) {
            const aiAnimation* anim = scene_.mAnimations[a];
            for (unsigned c = 0; c < anim->mNumChannels; ++c) {
                boneNames.insert(anim->mChannels[c]->mNodeName.C_Str());
            }
        }
        // Nodes worth a joint: bones, animated nodes, nodes carrying meshes,
        // and their ancestors (whose transforms they inherit).
        std::function<bool(const aiNode*, int)> needed = [&](const aiNode* node, int depth) {
            // Caps recursion at 256 levels, so an overly deep graph fails with a message instead
            // of recursing further.
            if (depth > 256) {
                throw Fail{"the scene graph is deeper than 256 levels"};
            }
            bool keep = node->mNumMeshes > 0 || boneNames.count(node->mName.C_Str()) > 0;
            for (unsigned i = 0; i < node->mNumChildren; ++i) {
                // The child is visited before `|| keep` is evaluated, so every subtree is walked
                // even once keep is true. A kept child makes its parent kept, and so every
                // ancestor.
                keep = needed(node->mChildren[i], depth + 1) || keep;
            }
            if (keep) {
                keep_.insert(node);
            }
            return keep;
        };
        needed(scene_.mRootNode, 0);
        // The hierarchy is taken from the child lists: some loaders (MDL) set
        // parent pointers that disagree with them.
        std::function<void(const aiNode*, const aiNode*)> order = [&](const aiNode* node,
                                                                      const aiNode* parent) {
            // Only kept nodes are visited. Because a kept node's ancestors are all kept, the walk
            // still reaches each of them. It records parents before children, the order
            // buildJoints relies on. If nothing is kept, nodes_ stays empty and buildGeometry
            // later refuses the model.
            if (!keep_.count(node)) {
                return;
            }
            nodes_.push_back(node);
            parentOf_[node] = parent;
            allNodeNames_.push_back(node->mName.C_Str());
            for (unsigned i = 0; i < node->mNumChildren; ++i) {
                order(node->mChildren[i], node);
            }
        };
        order(scene_.mRootNode, nullptr);
    }

    void findHumanoidRig() {
        // complete() decides whether the humanoid steps run: the head box, the arms-down turns,
        // the humanoid generated actions and motion retargeting.
        humanoid_ = findHumanoid(json_, allNodeNames_);
        isHumanoid_ = humanoid_.complete();
    }

    void buildJoints() {
        std::set<std::string> used;
        // The joint that places the whole character: scale, turn and offset.
        Joint root;
        root.name = safeName("plimbo_root", "plimbo_root", used);
        out_.joints.push_back(root);
        // Joint 0 starts with a default Pose that placeCharacter replaces with the placement.
        // Every other joint's index is its position in nodes_ plus one.
        rest_.push_back({});
        for (const aiNode* node : nodes_) {
            Joint joint;
            joint.name =
                safeName(node->mName.C_Str(), "node" + std::to_string(out_.joints.size()), used);
            // Parents precede children in nodes_, so a parent's joint is already mapped. The scene
            // root's null parent is not mapped, so the root hangs on joint 0.
            const auto parent = jointOfNode_.find(parentOf_.at(node));
            joint.parent = parent == jointOfNode_.end() ? 0 : parent->second;
            const Pose pose = decompose(node->mTransformation);
            // Only a non-finite translation or scale refuses the model here; the rotation has been
            // normalised by decompose.
            if (!finite(pose.t) || !finite(pose.s)) {
                throw Fail{"node \"" + std::string(node->mName.C_Str()) +
                           "\" has a transform that is not a number"};
            }
            jointOfNode_[node] = static_cast<int>(out_.joints.size());
            out_.joints.push_back(joint);
            rest_.push_back(pose);
        }
        // Clips and bones name their nodes; where a mesh node shares a bone's
        // name (Blender exports do that), the name means the bone.
        for (const bool withMeshes : {false, true}) {
            for (const auto& [node, joint] : jointOfNode_) {
                if ((node->mNumMeshes > 0) == withMeshes) {
                    // emplace never overwrites, so the first pass, over nodes without meshes,
                    // claims a name before any mesh node with the same name.
                    jointOfName_.emplace(node->mName.C_Str(), joint);
                }
            }
        }
        restGlobal_.resize(out_.joints.size());
        // Index order is parents-first, so restGlobal_[parent] is already set. Joint 0 is left out
        // here: children of the root use their local matrix alone until placeCharacter multiplies
        // the placement in.
        for (std::size_t j = 1; j < out_.joints.size(); ++j) {
            const int parent = out_.joints[j].parent;
            const Mat4 local = Mat4::compose(rest_[j].t, rest_[j].q, rest_[j].s);
            restGlobal_[j] =
                parent > 0 ? restGlobal_[static_cast<std::size_t>(parent)] * local : local;
        }
    }

    // ---- geometry ---------------------------------------------------------

    void buildGeometry() {
        // Mesh names and blend-target names share this one set, which is separate from the joint
        // names.
        std::set<std::string> used;
        long long vertexTotal = 0;
        for (const aiNode* node : nodes_) {
            for (unsigned i = 0; i < node->mNumMeshes; ++i) {
                // An out-of-range mesh index is skipped rather than refused. So are meshes with no
                // triangle primitives and meshes with no faces.
                if (node->mMeshes[i] >= scene_.mNumMeshes) {
                    continue;
                }
                const aiMesh* source = scene_.mMeshes[node->mMeshes[i]];
                if (!(source->mPrimitiveTypes & aiPrimitiveType_TRIANGLE) ||
                    source->mNumFaces == 0) {
                    continue;
                }
                // Counted per reference, so a mesh used by three nodes adds its vertices three
                // times and is converted three times.
                vertexTotal += source->mNumVertices;
                if (vertexTotal > kMaxVertices) {
                    throw Fail{"the model has more than 2000000 vertices"};
                }
                addMesh(*node, *source, used);
            }
        }
        if (out_.meshes.empty()) {
            throw Fail{"the model has no mesh with triangles"};
        }
    }

    void addMesh(const aiNode& node, const aiMesh& source, std::set<std::string>& used) {
        Mesh mesh;
        mesh.name =
            safeName(source.mName.C_Str(), "mesh" + std::to_string(out_.meshes.size()), used);
        const std::size_t count = source.mNumVertices;
        // Vertices without bones, or with no positive weight, are bound rigidly to this joint.
        const int nodeJoint = jointOfNode_.at(&node);
        mesh.weights.resize(count);
        // Per vertex: the rest-pose transform (a weighted sum of matrices).
        std::vector<Mat4> skin(count);
        if (source.mNumBones > 0) {
            // Each vertex's matrix is the weight-averaged product restGlobal(joint) × offset over
            // its bones. Weights 0.25 on A and 0.75 on B give 0.25·A + 0.75·B after dividing by
            // their total of 1.
            std::vector<double> total(count, 0.0);
            std::vector<Mat4> sum(count);
            for (auto& m : sum) {
                m.m.fill(0.0);
            }
            for (unsigned b = 0; b < source.mNumBones; ++b) {
                const aiBone* bone = source.mBones[b];
                const auto byNode = jointOfNode_.find(bone->mNode);
                const auto byName = jointOfName_.find(bone->mName.C_Str());
                // A bone is matched to a joint by its node pointer first, then by its name, and
                // falls back to the joint of the mesh's own node.
                const int joint = byNode != jointOfNode_.end()   ? byNode->second
                                  : byName != jointOfName_.end() ? byName->second
                                                                 : nodeJoint;
                const Mat4 boneMatrix =
                    restGlobal_[static_cast<std::size_t>(joint)] * widen(bone->mOffsetMatrix);
                for (unsigned w = 0; w < bone->mNumWeights; ++w) {
                    const aiVertexWeight& vw = bone->mWeights[w];
                    // Out-of-range vertex ids are dropped, and `!(w > 0)` drops zero, negative and
                    // NaN weights alike.
                    if (vw.mVertexId >= count || !(vw.mWeight > 0.0f)) {
                        continue;
                    }
                    mesh.weights[vw.mVertexId].push_back({joint, vw.mWeight});
                    total[vw.mVertexId] += vw.mWeight;
                    for (int k = 0; k < 16; ++k) {
                        sum[vw.mVertexId].m[static_cast<std::size_t>(k)] +=
                            vw.mWeight * boneMatrix.m[static_cast<std::size_t>(k)];
                    }
                }
            }
            const Mat4 nodeMatrix = restGlobal_[static_cast<std::size_t>(nodeJoint)];
            for (std::size_t v = 0; v < count; ++v) {
                // Only the matrix is divided by the total; the stored joint weights keep their raw
                // values, so 0.2 and 0.2 stay 0.2 and 0.2. A total at or under 1e-6 counts as
                // unskinned.
                if (total[v] > 1e-6) {
                    for (double& e : sum[v].m) {
                        e /= total[v];
                    }
                    skin[v] = sum[v];
                } else {
                    mesh.weights[v] = {{nodeJoint, 1.0}};
                    skin[v] = nodeMatrix;
                }
            }
        } else {
            const Mat4 nodeMatrix = restGlobal_[static_cast<std::size_t>(nodeJoint)];
            for (std::size_t v = 0; v < count; ++v) {
                mesh.weights[v] = {{nodeJoint, 1.0}};
                skin[v] = nodeMatrix;
            }
        }
        for (std::size_t v = 0; v < count; ++v) {
            const aiVector3D& p = source.mVertices[v];
            // Positions are stored in rest-pose character space; placeCharacter later moves them
            // again by the placement.
            const Vec3 position = skin[v].point({p.x, p.y, p.z});
            if (!finite(position)) {
                throw Fail{"mesh \"" + std::string(source.mName.C_Str()) +
                           "\" has a vertex that is not a number"};
            }
            mesh.positions.push_back(position);
            if (source.mNormals != nullptr) {
                const aiVector3D& n = source.mNormals[v];
                // Normals go through the skin matrix's normalMatrix and are renormalised. One that
                // degenerates to a non-number becomes straight up.
                Vec3 normal = normalizedVec(skin[v].normalMatrix().direction({n.x, n.y, n.z}));
                if (!finite(normal)) {
                    normal = {0.0, 1.0, 0.0};
                }
                mesh.normals.push_back(normal);
            }
            // Only the first UV set and the first colour set are taken; non-finite UV components
            // become 0.
            if (source.mTextureCoords[0] != nullptr) {
                const aiVector3D& uv = source.mTextureCoords[0][v];
                mesh.uvs.push_back(
                    {std::isfinite(uv.x) ? uv.x : 0.0, std::isfinite(uv.y) ? uv.y : 0.0});
            }
            if (source.mColors[0] != nullptr) {
                const aiColor4D& c = source.mColors[0][v];
                mesh.colors.push_back({c.r, c.g, c.b, c.a});
            }
        }
        for (unsigned f = 0; f < source.mNumFaces; ++f) {
            const aiFace& face = source.mFaces[f];
            // Faces that are not triangles are skipped, as are triangles with any index outside
            // the vertex range.
            if (face.mNumIndices != 3) {
                continue;
            }
            std::array<int, 3> triangle{};
            bool valid = true;
            for (int k = 0; k < 3; ++k) {
                valid = valid && face.mIndices[k] < count;
                triangle[static_cast<std::size_t>(k)] = static_cast<int>(face.mIndices[k]);
            }
            if (valid) {
                mesh.triangles.push_back(triangle);
            }
        }
        mesh.material = material(source.mMaterialIndex);
        const int meshIndex = static_cast<int>(out_.meshes.size());
        // meshSkin_ and meshNode_ are pushed alongside each mesh and blend target, so they are
        // indexed like out_.meshes. The pick boxes added later get no entry.
        meshSkin_.push_back(skin);
        meshNode_.push_back(&node);
        out_.meshes.push_back(std::move(mesh));
        // Called after the base mesh is stored, so its name and positions can be read by index.
        addMorphTargets(source, meshIndex, used);
    }

    void addMorphTargets(const aiMesh& source, int meshIndex, std::set<std::string>& used) {
        if (source.mNumAnimMeshes == 0) {
            return;
        }
        BlendShape blend;
        blend.base = meshIndex;
        for (unsigned a = 0; a < source.mNumAnimMeshes; ++a) {
            const aiAnimMesh* anim = source.mAnimMeshes[a];
            // Targets without positions, or with fewer vertices than the base, are skipped; extra
            // target vertices are ignored.
            if (anim == nullptr || anim->mVertices == nullptr ||
                anim->mNumVertices < source.mNumVertices) {
                continue;
            }
            Mesh target;
            const std::string& base = out_.meshes[static_cast<std::size_t>(meshIndex)].name;
            target.name = safeName(base + "_" + anim->mName.C_Str(),
                                   base + "_target" + std::to_string(a), used);
            // A target is a hidden mesh with positions only, moved by the base's per-vertex skin.
            // A vertex that comes out non-finite keeps the base's position.
            target.hidden = true;
            const auto& skin = meshSkin_[static_cast<std::size_t>(meshIndex)];
            for (unsigned v = 0; v < source.mNumVertices; ++v) {
                const aiVector3D& p = anim->mVertices[v];
                Vec3 position = skin[v].point({p.x, p.y, p.z});
                if (!finite(position)) {
                    position = out_.meshes[static_cast<std::size_t>(meshIndex)].positions[v];
                }
                target.positions.push_back(position);
            }
            blend.targets.push_back(static_cast<int>(out_.meshes.size()));
            blend.names.push_back(anim->mName.C_Str());
            // The target's own rest weight, keyed by its mesh index; layOutTimeline fills every
            // frame of its channel with it.
            defaultWeights_[static_cast<int>(out_.meshes.size())] = anim->mWeight;
            meshSkin_.push_back({});
            meshNode_.push_back(nullptr);
            out_.meshes.push_back(std::move(target));
        }
        if (!blend.targets.empty()) {
            out_.blends.push_back(std::move(blend));
        }
    }

    // An unknown material index gives a default Material. The colour comes from the base colour,
    // then the diffuse colour, then 0.8 grey, and each channel is clamped to 0..1.
    Material material(unsigned index) {
        Material result;
        if (index >= scene_.mNumMaterials) {
            return result;
        }
        const aiMaterial* m = scene_.mMaterials[index];
        aiColor4D colour(0.8f, 0.8f, 0.8f, 1.0f);
        if (m->Get(AI_MATKEY_BASE_COLOR, colour) != AI_SUCCESS) {
            m->Get(AI_MATKEY_COLOR_DIFFUSE, colour);
        }
        result.color = {std::clamp<double>(colour.r, 0.0, 1.0),
                        std::clamp<double>(colour.g, 0.0, 1.0),
                        std::clamp<double>(colour.b, 0.0, 1.0)};
        float opacity = 1.0f;
        m->Get(AI_MATKEY_OPACITY, opacity);
        aiString alphaMode;
        const bool hasMode = m->Get("$mat.gltf.alphaMode", 0, 0, alphaMode) == AI_SUCCESS;
        const std::string mode = hasMode ? alphaMode.C_Str() : "";
        // With a glTF alphaMode present, BLEND uses base alpha × opacity, MASK cuts out, and any
        // other mode is opaque. Without one, the material blends with its opacity property alone.
        AlphaUse alpha = hasMode ? AlphaUse::Opaque : AlphaUse::Blend;
        if (mode == "BLEND") {
            alpha = AlphaUse::Blend;
            result.opacity = std::clamp(static_cast<double>(colour.a) * opacity, 0.0, 1.0);
        } else if (mode == "MASK") {
            alpha = AlphaUse::Cutout;
        } else if (!hasMode) {
            result.opacity = std::clamp(static_cast<double>(opacity), 0.0, 1.0);
        }
        float cutoff = 0.5f;
        m->Get("$mat.gltf.alphaCutoff", 0, 0, cutoff);
        int twoSided = 0;
        m->Get(AI_MATKEY_TWOSIDED, twoSided);
        result.doubleSided = twoSided != 0;
        aiString path;
        if (m->GetTexture(aiTextureType_BASE_COLOR, 0, &path) != AI_SUCCESS &&
            m->GetTexture(aiTextureType_DIFFUSE, 0, &path) != AI_SUCCESS) {
            return result;
        }
        // The key holds the path, alpha use and cutoff. One image used both opaque and cut out
        // becomes two texture files, while materials sharing all three share one file.
        const std::string key = std::string(path.C_Str()) + '|' +
                                std::to_string(static_cast<int>(alpha)) + '|' +
                                std::to_string(cutoff);
        const auto known = textureOfKey_.find(key);
        if (known != textureOfKey_.end()) {
            result.texture = known->second;
            return result;
        }
        // The 129th distinct key throws. File names count up as texture0.tga, texture1.tga and so
        // on, in the order materials are first met.
        if (textureJobs_.size() >= kMaxTextures) {
            throw Fail{"the model has more than 128 textures, the most a character can have"};
        }
        const std::string fileName = "texture" + std::to_string(textureJobs_.size()) + ".tga";
        textureJobs_.push_back({path.C_Str(), alpha, cutoff, fileName});
        result.texture = fileName;
        textureOfKey_[key] = fileName;
        return result;
    }

    // ---- placement ----------------------------------------------------------

    void placeCharacter() {
        // The bounds cover visible meshes only, so hidden blend targets do not size the character.
        Vec3 lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
        for (const Mesh& mesh : out_.meshes) {
            if (mesh.hidden) {
                continue;
            }
            for (const Vec3& p : mesh.positions) {
                lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
                hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
            }
        }
        // Example: a board 2 wide, 0.05 high and 1 deep has an extent of 2. Since 0.05 is not
        // above 5% of 2 (0.1), the board is sized by its width of 2.
        const double height = hi.y - lo.y;
        const double extent = std::max({hi.x - lo.x, height, hi.z - lo.z});
        if (!(extent > 1e-12) || !std::isfinite(extent)) {
            throw Fail{"the model's meshes have no extent"};
        }
        // Flat things (height near 0) are sized by their largest side.
        const double scale = kCharacterHeight / (height > extent * 0.05 ? height : extent);
        // VRM 0.x avatars face -z; the camera looks at +z faces.
        const double turn = humanoid_.vrm0 ? std::numbers::pi : 0.0;
        // The root pose turns about y by `turn` through a half-angle quaternion and scales
        // uniformly by `scale`. Its translation brings the bottom centre of the bounds to the
        // origin. With bounds x −1..1, y 0.5..2.5, z 0..2, no turn and scale k, the point (0, 0.5,
        // 1) maps to (0, 0.5k, k), so t becomes (0, −0.5k, −k).
        Pose& root = rest_[0];
        root.q = {std::cos(turn / 2), 0.0, std::sin(turn / 2), 0.0};
        root.s = {scale, scale, scale};
        const Vec3 centre{(lo.x + hi.x) / 2, lo.y, (lo.z + hi.z) / 2};
        const Mat4 turnScale = Mat4::compose({}, root.q, root.s);
        const Vec3 moved = turnScale.point(centre);
        root.t = {-moved.x, -moved.y, -moved.z};
        placement_ = Mat4::compose(root.t, root.q, root.s);
        // Joint rest transforms and all mesh positions, hidden targets included, move into placed
        // space. restGlobal_[0] becomes the placement itself, which restRotation(0) reads later.
        for (std::size_t j = 1; j < restGlobal_.size(); ++j) {
            restGlobal_[j] = placement_ * restGlobal_[j];
        }
        restGlobal_[0] = placement_;
        const Mat4 normals = placement_.normalMatrix();
        out_.boundsLow = {1e300, 1e300, 1e300};
        out_.boundsHigh = {-1e300, -1e300, -1e300};
        // The bounds are rebuilt from placed visible vertices; the proxies and the camera use
        // these.
        for (Mesh& mesh : out_.meshes) {
            for (Vec3& p : mesh.positions) {
                p = placement_.point(p);
                if (!mesh.hidden) {
                    grow(out_.boundsLow, out_.boundsHigh, p);
                }
            }
            for (Vec3& n : mesh.normals) {
                n = normalizedVec(normals.direction(n));
            }
        }
    }

    static void grow(Vec3& lo, Vec3& hi, const Vec3& p) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }

    // ---- pick proxies -------------------------------------------------------

    int humanoidJoint(const std::string& bone) const {
        // Maps a humanoid bone name through the humanoid's node name to a joint; returns -1 when
        // either lookup fails.
        const std::string* node = humanoid_.node(bone);
        if (node == nullptr) {
            return -1;
        }
        const auto found = jointOfName_.find(*node);
        return found == jointOfName_.end() ? -1 : found->second;
    }

    bool inSubtree(int joint, int top) const {
        // Follows parent links up from `joint`; returns true when `top` is met on the way, `joint`
        // itself included.
        for (int j = joint; j >= 0; j = out_.joints[static_cast<std::size_t>(j)].parent) {
            if (j == top) {
                return true;
            }
        }
        return false;
    }

    // Builds an axis-aligned box whose eight corners take x, y and z from lo or hi by bits 0, 1
    // and 2 of the corner number. Corner 0 is lo and corner 7 is hi. All corners are bound fully
    // to `joint`, and the six quads split into twelve triangles.
    void addBox(const std::string& name, const std::string& action, Vec3 lo, Vec3 hi, int joint) {
        Mesh box;
        box.name = name;
        box.picking = action;
        box.material.doubleSided = true;
        for (int corner = 0; corner < 8; ++corner) {
            box.positions.push_back(
                {corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z});
            box.weights.push_back({{joint, 1.0}});
        }
        static const int kQuads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                         {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        for (const auto& q : kQuads) {
            box.triangles.push_back({q[0], q[1], q[2]});
            box.triangles.push_back({q[0], q[2], q[3]});
        }
        out_.meshes.push_back(std::move(box));
    }

    // Both boxes use the placed bounds and a margin of 3% of kCharacterHeight on the sides. The
    // head box also gets the margin on top, but never below.
    void buildProxies() {
        const Vec3 lo = out_.boundsLow;
        const Vec3 hi = out_.boundsHigh;
        const double margin = 0.03 * kCharacterHeight;
        const int head = isHumanoid_ ? humanoidJoint("head") : -1;
        double headBottom = hi.y;
        // Joint 0 is the root, so no head, or a head that resolves to the root, means no head box
        // and a body box up to the top of the bounds.
        if (head > 0) {
            // The head box: around the vertices that hang mostly on the head.
            Vec3 hlo{1e300, 1e300, 1e300}, hhi{-1e300, -1e300, -1e300};
            bool any = false;
            for (const Mesh& mesh : out_.meshes) {
                if (mesh.hidden || !mesh.picking.empty()) {
                    continue;
                }
                for (std::size_t v = 0; v < mesh.positions.size(); ++v) {
                    const auto& w = mesh.weights[v];
                    const auto strongest = std::max_element(
                        w.begin(), w.end(), [](const JointWeight& a, const JointWeight& b) {
                            return a.weight < b.weight;
                        });
                    // A vertex counts for the head when the joint of its heaviest weight lies
                    // under the head joint. Among equal weights, max_element keeps the first.
                    if (strongest != w.end() && inSubtree(strongest->joint, head)) {
                        grow(hlo, hhi, mesh.positions[v]);
                        any = true;
                    }
                }
            }
            // Without such vertices, the box is 0.2·H wide and deep around the head joint's rest
            // origin. It is 0.2·H tall upward from that origin, cut at the top of the bounds.
            if (!any) {
                const Vec3 at = restGlobal_[static_cast<std::size_t>(head)].point({});
                const double r = 0.1 * kCharacterHeight;
                hlo = {at.x - r, at.y, at.z - r};
                hhi = {at.x + r, std::min(at.y + 2 * r, hi.y), at.z + r};
            }
            hlo = {hlo.x - margin, hlo.y, hlo.z - margin};
            hhi = {hhi.x + margin, hhi.y + margin, hhi.z + margin};
            headBottom = hlo.y;
            addBox("pick_head", "head", hlo, hhi, head);
        }
        const int hips = isHumanoid_ ? humanoidJoint("hips") : -1;
        // The body box reaches from the bottom of the bounds to the head box's bottom. It follows
        // the hips, or the root joint when there are no hips.
        addBox("pick_body", "body", {lo.x - margin, lo.y, lo.z - margin},
               {hi.x + margin, headBottom, hi.z + margin}, hips > 0 ? hips : 0);
    }

    // ---- timeline -----------------------------------------------------------

    struct Stretch {
        int start = 0;
        int frames = 0;
    };

    // Hands out the next `frames` frames and leaves kGap empty ones after them. From frame 10,
    // reserve(61) gives 10..70, and the next stretch starts at 81. The end of the last gap must
    // stay within kMaxFrames.
    Stretch reserve(int frames) {
        Stretch s{nextFrame_, frames};
        nextFrame_ += frames + kGap;
        if (nextFrame_ > kMaxFrames) {
            throw Fail{"the clips are longer than the data file's timeline of 108000 frames"};
        }
        return s;
    }

    void addAction(int number, const std::string& name, const Stretch& s, bool loops) {
        // An action covers frames start through start + frames − 1, inclusive.
        out_.actions.push_back({number, name, s.start, s.start + s.frames - 1, loops});
    }

    static double ticksPerSecond(const aiAnimation& anim) {
        // Animations without a positive tick rate are read as 25 ticks per second.
        return anim.mTicksPerSecond > 0.0 ? anim.mTicksPerSecond : 25.0;
    }

    static int clipFrames(const aiAnimation& anim) {
        const double seconds = anim.mDuration / ticksPerSecond(anim);
        if (!(seconds >= 0.0) || seconds > kMaxFrames / kFramesPerSecond) {
            throw Fail{"the clips are longer than the data file's timeline of 108000 frames"};
        }
        // Frames are counted including both ends at 30 per second: 50 ticks at 25 per second is 2
        // s, which gives 61 frames. The minimum is 2. The 1e-6 lets a product like 59.9999999 from
        // rounding still floor to 60. Negative or NaN durations, and durations past 3600 s, throw
        // above.
        return std::max(2, static_cast<int>(std::floor(seconds * kFramesPerSecond + 1e-6)) + 1);
    }

    void layOutTimeline() {
        std::vector<std::pair<const aiAnimation*, Stretch>> clips;
        std::vector<std::pair<int, Stretch>> generated;
        // Layout order: the model's clips first, then the generated actions only when there are no
        // clips, then the --motion clips.
        nextFrame_ = kFirstActionFrame;
        for (unsigned a = 0; a < scene_.mNumAnimations; ++a) {
            const aiAnimation* anim = scene_.mAnimations[a];
            // Clips with neither node channels nor morph channels get no stretch and no action
            // number.
            if (anim->mNumChannels + anim->mNumMorphMeshChannels == 0) {
                continue;
            }
            clips.push_back({anim, reserve(clipFrames(*anim))});
        }
        std::vector<std::pair<std::string, Stretch>> motionStretches;
        std::vector<GeneratedAction> plans;
        if (clips.empty()) {
            plans = generatedActions(isHumanoid_, humanoid_.node("chest") != nullptr);
            for (const GeneratedAction& plan : plans) {
                generated.push_back({plan.number, reserve(plan.frames)});
            }
        }
        // Checked after the clips are reserved, so a clip too long for the timeline is reported
        // first.
        if (!motions_.empty() && !isHumanoid_) {
            throw Fail{"the model has no humanoid skeleton for the --motion clips to drive"};
        }
        for (const auto& [name, motion] : motions_) {
            if (motion->scene == nullptr || motion->scene->mNumAnimations == 0) {
                continue;
            }
            motionStretches.push_back({name, reserve(clipFrames(*motion->scene->mAnimations[0]))});
        }
        // lastFrame is the end of the last gap. poses_ holds that many frames and frame n lives at
        // index n − 1, so every stretch fits.
        out_.lastFrame = nextFrame_;
        const long long frames = out_.lastFrame;
        const long long joints = static_cast<long long>(out_.joints.size());
        // Six curves per joint over frames + 1 samples. 100 joints × 6 × 14,001 is 8,400,600,
        // above the cap of 8,388,608, while 13,000 frames (7,800,600) fit.
        if (joints * 6 * (frames + 1) > kBakedEntryBudget) {
            throw Fail{"the skeleton's " + std::to_string(joints) + " joints over " +
                       std::to_string(frames) +
                       " frames exceed the data file's budget of 8388608 baked curve values"};
        }
        // Every frame of every joint starts at its rest pose. Clips, generated actions and motions
        // then overwrite only the joints and frames they drive, so gaps and undriven joints hold
        // rest.
        poses_.assign(out_.joints.size(), std::vector<Pose>());
        for (std::size_t j = 0; j < out_.joints.size(); ++j) {
            poses_[j].assign(static_cast<std::size_t>(frames), rest_[j]);
        }
        for (BlendShape& blend : out_.blends) {
            for (std::size_t t = 0; t < blend.targets.size(); ++t) {
                blend.weights.push_back(Channel{std::vector<double>(
                    static_cast<std::size_t>(frames), defaultWeight(blend.targets[t]))});
            }
        }
        // Actions: the model's clips, in their order.
        int number = 0;
        for (const auto& [anim, stretch] : clips) {
            sampleClip(*anim, stretch, jointOfName_);
            std::string name = anim->mName.length > 0 ? anim->mName.C_Str() : "clip";
            // Taking a copy of the names already used makes a clip named greeting come out as
            // greeting_2.
            std::set<std::string> used = actionNames_;
            name = safeName(name, "clip" + std::to_string(number), used);
            actionNames_.insert(name);
            // Only clips 0 to 96 become actions, and clip 0 loops. Later clips are still sampled
            // but get no number, since 97 to 99 are used below.
            if (number < 97) {
                addAction(number, name, stretch, number == 0);
            }
            ++number;
        }
        if (!clips.empty()) {
            // randomActions counts the clips after the first, at most 96: with 5 clips it is 4.
            out_.randomActions = std::min(number - 1, 96);
            // The opening greeting and the reactions to clicks replay clips.
            const Stretch first = clips.front().second;
            // Action 99 replays the first clip, and 98 replays the second, or the first when there
            // is only one. Action 97 is added only for humanoids and shares 98's frames.
            const Stretch other = clips.size() > 1 ? clips[1].second : first;
            addAction(99, "greeting", first, false);
            addAction(98, "body", other, false);
            if (isHumanoid_) {
                addAction(97, "head", other, false);
            }
        }
        // generated and plans are filled in the same loop, so index i pairs a plan with its
        // stretch.
        for (std::size_t i = 0; i < generated.size(); ++i) {
            applyPlan(plans[i], generated[i].second);
            addAction(plans[i].number, plans[i].name, generated[i].second, plans[i].number == 0);
        }
        if (clips.empty()) {
            out_.randomActions = isHumanoid_ ? 5 : 0;
        }
        // --motion clips take numbers from 100 up, in the order of the options' motions.
        int motionNumber = 100;
        for (std::size_t i = 0; i < motionStretches.size(); ++i) {
            applyMotion(*motions_[i].second, motionStretches[i].second);
            addAction(motionNumber++, motionStretches[i].first, motionStretches[i].second, false);
        }
    }

    // Returns zero for targets without a recorded weight and for non-finite weights.
    double defaultWeight(int target) const {
        const auto found = defaultWeights_.find(target);
        const double weight = found == defaultWeights_.end() ? 0.0 : found->second;
        return std::isfinite(weight) ? weight : 0.0;
    }

    // Samples a key track at `tick`. Before the first key or after the last, it holds that key.
    // Otherwise a binary search finds keys[low].mTime ≤ tick < keys[high].mTime and lerps between
    // them; keys at 0 and 10 with tick 2.5 give t = 0.25. An empty track returns `rest`, and equal
    // key times give t = 0. The search needs the keys sorted by time.
    template <typename Key, typename Value, typename Lerp>
    static Value sampleKeys(const Key* keys, unsigned count, double tick, Value rest, Lerp lerp) {
        if (keys == nullptr || count == 0) {
            return rest;
        }
        if (tick <= keys[0].mTime) {
            return lerp(keys[0].mValue, keys[0].mValue, 0.0);
        }
        if (tick >= keys[count - 1].mTime) {
            return lerp(keys[count - 1].mValue, keys[count - 1].mValue, 0.0);
        }
        unsigned low = 0, high = count - 1;
        while (high - low > 1) {
            const unsigned mid = (low + high) / 2;
            (keys[mid].mTime <= tick ? low : high) = mid;
        }
        const double span = keys[high].mTime - keys[low].mTime;
        const double t = span > 0.0 ? (tick - keys[low].mTime) / span : 0.0;
        return lerp(keys[low].mValue, keys[high].mValue, t);
    }

    // Translation, rotation and scale are each sampled on their own track, so a channel with
    // rotation keys only keeps the rest translation and scale. A non-finite translation or scale
    // discards the whole sample in favour of rest.
    static Pose sampleChannel(const aiNodeAnim& channel, double tick, const Pose& rest) {
        Pose p = rest;
        auto lerpVec = [](const aiVector3D& a, const aiVector3D& b, double t) {
            return Vec3{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
        };
        auto lerpQuat = [](const aiQuaternion& a, const aiQuaternion& b, double t) {
            // Both ends are normalised before slerp, so key quaternions that are not unit length
            // still interpolate as rotations.
            return slerp(normalized({a.w, a.x, a.y, a.z}), normalized({b.w, b.x, b.y, b.z}), t);
        };
        p.t = sampleKeys(channel.mPositionKeys, channel.mNumPositionKeys, tick, rest.t, lerpVec);
        p.q = sampleKeys(channel.mRotationKeys, channel.mNumRotationKeys, tick, rest.q, lerpQuat);
        p.s = sampleKeys(channel.mScalingKeys, channel.mNumScalingKeys, tick, rest.s, lerpVec);
        if (!finite(p.t) || !finite(p.s)) {
            return rest;
        }
        return p;
    }

    void sampleClip(const aiAnimation& anim, const Stretch& stretch,
                    const std::map<std::string, int>& joints) {
        const double tps = ticksPerSecond(anim);
        for (unsigned c = 0; c < anim.mNumChannels; ++c) {
            const aiNodeAnim& channel = *anim.mChannels[c];
            // Channels whose node name maps to no joint are ignored.
            const auto found = joints.find(channel.mNodeName.C_Str());
            if (found == joints.end()) {
                continue;
            }
            const std::size_t j = static_cast<std::size_t>(found->second);
            for (int f = 0; f < stretch.frames; ++f) {
                // Frame f samples tick f / 30 × tps, counted from the clip's tick 0: at 25 ticks
                // per second, frame 3 reads tick 2.5. The result is stored at index start + f − 1,
                // since frame n lives at index n − 1.
                const double tick = f / kFramesPerSecond * tps;
                poses_[j][static_cast<std::size_t>(stretch.start + f - 1)] =
                    sampleChannel(channel, tick, rest_[j]);
            }
        }
        for (unsigned c = 0; c < anim.mNumMorphMeshChannels; ++c) {
            sampleMorphChannel(*anim.mMorphMeshChannels[c], tps, stretch);
        }
    }

    void sampleMorphChannel(const aiMeshMorphAnim& channel, double tps, const Stretch& stretch) {
        if (channel.mNumKeys == 0 || channel.mKeys == nullptr) {
            return;
        }
        // assimp names the channel after the node whose mesh it drives.
        std::string nodeName = channel.mName.C_Str();
        // Only the part of the name before the first '*' is compared with the node name.
        const auto star = nodeName.find('*');
        if (star != std::string::npos) {
            nodeName.erase(star);
        }
        // Every blend whose base mesh came from that node is driven, so all meshes of one node
        // share the channel.
        for (BlendShape& blend : out_.blends) {
            const aiNode* node = meshNode_[static_cast<std::size_t>(blend.base)];
            if (node == nullptr || nodeName != node->mName.C_Str()) {
                continue;
            }
            auto weightsAt = [&](unsigned k) {
                // Targets not listed in a key are 0 at that key. Out-of-range target indices and
                // non-finite weights are skipped.
                std::vector<double> weights(blend.targets.size(), 0.0);
                const aiMeshMorphKey& key = channel.mKeys[k];
                for (unsigned v = 0; v < key.mNumValuesAndWeights; ++v) {
                    if (key.mValues[v] < weights.size() && std::isfinite(key.mWeights[v])) {
                        weights[key.mValues[v]] = key.mWeights[v];
                    }
                }
                return weights;
            };
            for (int f = 0; f < stretch.frames; ++f) {
                const double tick = f / kFramesPerSecond * tps;
                unsigned k = 0;
                // A linear scan finds the last key at or before tick. When tick precedes all keys,
                // it stays at key 0 and holds that key's weights.
                while (k + 1 < channel.mNumKeys && channel.mKeys[k + 1].mTime <= tick) {
                    ++k;
                }
                // Linear between the keys around the frame.
                std::vector<double> weights = weightsAt(k);
                if (k + 1 < channel.mNumKeys && tick > channel.mKeys[k].mTime) {
                    const double span = channel.mKeys[k + 1].mTime - channel.mKeys[k].mTime;
                    const double t = span > 0 ? (tick - channel.mKeys[k].mTime) / span : 0.0;
                    const std::vector<double> next = weightsAt(k + 1);
                    for (std::size_t w = 0; w < weights.size(); ++w) {
                        weights[w] += (next[w] - weights[w]) * t;
                    }
                }
                for (std::size_t t = 0; t < weights.size(); ++t) {
                    blend.weights[t].values[static_cast<std::size_t>(stretch.start + f - 1)] =
                        weights[t];
                }
            }
        }
    }

    // ---- generated humanoid actions ---------------------------------------

    // The rest pose's world rotation of a joint, as a matrix.
    Mat4 restRotation(int joint) const {
        // Dividing each of the first three columns by its length strips scale, and the translation
        // column is zeroed, which leaves the rotation for carrying axes between frames. A
        // zero-length column stays zero.
        Mat4 m = restGlobal_[static_cast<std::size_t>(joint)];
        // Remove scale from the 3 x 3.
        for (int c = 0; c < 3; ++c) {
            const double n = std::sqrt(m.at(0, c) * m.at(0, c) + m.at(1, c) * m.at(1, c) +
                                       m.at(2, c) * m.at(2, c));
            for (int r = 0; r < 3; ++r) {
                m.at(r, c) = n > 0 ? m.at(r, c) / n : 0.0;
            }
        }
        m.at(0, 3) = m.at(1, 3) = m.at(2, 3) = 0.0;
        return m;
    }

    static Quaternion axisAngle(const Vec3& axis, double degrees) {
        // Half the angle, in radians: 90 degrees gives π/4, so w = cos(π/4) ≈ 0.707. The axis must
        // be unit length for a unit result.
        const double half = degrees * std::numbers::pi / 360.0;
        const double s = std::sin(half);
        return {std::cos(half), axis.x * s, axis.y * s, axis.z * s};
    }

    // Hamilton product; as a rotation, it applies b first and then a.
    static Quaternion multiply(const Quaternion& a, const Quaternion& b) {
        return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z,
                a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
    }

    // A generated action's turns, lift and expressions over its stretch.
    void applyPlan(const GeneratedAction& plan, const Stretch& stretch) {
        // The rest pose of an avatar is a T-pose, which the skin is bound
        // in; the generated actions play with the arms let down beside the
        // body instead.
        std::vector<BoneTurn> turns;
        if (isHumanoid_) {
            const Vec3 kZ{0, 0, 1};
            // The arm turns come first in the list, so each plan turn on an upper arm is applied
            // on top of an arm already let down.
            turns.push_back({"leftUpperArm", kZ, [](double) { return -kArmsDown; }});
            turns.push_back({"rightUpperArm", kZ, [](double) { return kArmsDown; }});
        }
        turns.insert(turns.end(), plan.turns.begin(), plan.turns.end());
        for (const BoneTurn& turn : turns) {
            const int joint = humanoidJoint(turn.bone);
            // Bones missing from the humanoid, and bones that resolve to the root joint, are
            // skipped.
            if (joint <= 0) {
                continue;
            }
            const int parent = out_.joints[static_cast<std::size_t>(joint)].parent;
            // The axis in the parent's rest frame: a turn about a character
            // axis at the joint, carried along when the parent moves.
            const Mat4 parentRotation = restRotation(parent).inverse();
            // The inverse of the parent's rest world rotation carries the character axis into the
            // parent's frame; a parent with no rest rotation leaves the axis as given.
            const Vec3 axis = normalizedVec(parentRotation.direction(turn.axis));
            for (int f = 0; f < stretch.frames; ++f) {
                // t runs from 0 on the first frame to 1 on the last: over 5 frames, frame 2 gets
                // 0.5. A one-frame stretch uses 0.
                const double t = stretch.frames > 1 ? f / double(stretch.frames - 1) : 0.0;
                Pose& pose = poses_[static_cast<std::size_t>(joint)]
                                   [static_cast<std::size_t>(stretch.start + f - 1)];
                // The turn multiplies from the left onto whatever the frame already holds, so
                // turns on one bone add up in list order.
                pose.q = normalized(multiply(axisAngle(axis, turn.degrees(t)), pose.q));
            }
        }
        if (plan.lift) {
            for (int f = 0; f < stretch.frames; ++f) {
                const double t = stretch.frames > 1 ? f / double(stretch.frames - 1) : 0.0;
                // lift gives a fraction of the character height, which is added to the root
                // joint's placed y.
                poses_[0][static_cast<std::size_t>(stretch.start + f - 1)].t.y +=
                    plan.lift(t) * kCharacterHeight;
            }
        }
        for (const auto& [expression, weight] : plan.expressions) {
            for (const auto& [blendIndex, target, strength] : expressionTargets(expression)) {
                Channel& channel = out_.blends[blendIndex].weights[target];
                for (int f = 0; f < stretch.frames; ++f) {
                    const double t = stretch.frames > 1 ? f / double(stretch.frames - 1) : 0.0;
                    // Expression weights overwrite the frame rather than add to it, so a later
                    // expression on the same target wins.
                    channel.values[static_cast<std::size_t>(stretch.start + f - 1)] =
                        strength * weight(t);
                }
            }
        }
    }

    // The blend targets an expression drives: the VRM file's own binding,
    // otherwise targets whose names say it.
    std::vector<std::tuple<std::size_t, std::size_t, double>> expressionTargets(
        const std::string& expression) const {
        std::vector<std::tuple<std::size_t, std::size_t, double>> found;
        // The VRM file's binding is used whenever it returns any bind; target names are matched
        // only when it returns none.
        std::vector<ExpressionBind> binds = import::expressionTargets(json_, expression);
        if (binds.empty()) {
            static const std::map<std::string, std::vector<std::string>> kNames = {
                {"blink", {"blink", "fcl_eye_close", "まばたき", "eyes_closed", "eyeclose"}},
                {"happy", {"happy", "joy", "fcl_all_joy", "smile", "笑い"}}};
            for (const BlendShape& blend : out_.blends) {
                for (const std::string& name : blend.names) {
                    std::string lowered = name;
                    // Names are lowercased byte by byte, so multibyte names such as the Japanese
                    // candidates match only exactly.
                    std::transform(
                        lowered.begin(), lowered.end(), lowered.begin(),
                        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
                    for (const std::string& candidate : kNames.at(expression)) {
                        if (lowered == candidate) {
                            binds.push_back({name, 1.0});
                        }
                    }
                }
            }
        }
        // A bind matches every target with its name in every blend, each time with the bind weight
        // clamped to 0..1.
        for (const ExpressionBind& bind : binds) {
            for (std::size_t b = 0; b < out_.blends.size(); ++b) {
                const auto& names = out_.blends[b].names;
                for (std::size_t t = 0; t < names.size(); ++t) {
                    if (names[t] == bind.target) {
                        found.emplace_back(b, t, std::clamp(bind.weight, 0.0, 1.0));
                    }
                }
            }
        }
        return found;
    }

    // ---- VRM Animation ------------------------------------------------------

    void applyMotion(const ModelFile& motion, const Stretch& stretch) {
        // The clip drives the motion file's humanoid bones; each is matched
        // to the avatar's bone of the same humanoid name, and the clip's
        // rotation relative to its own rest is applied on the avatar's rest
        // in the character's space.
        const aiScene& scene = *motion.scene;
        std::vector<std::string> names;
        std::map<std::string, const aiNode*> byName;
        std::function<void(const aiNode*)> walk = [&](const aiNode* node) {
            names.push_back(node->mName.C_Str());
            byName[node->mName.C_Str()] = node;
            for (unsigned i = 0; i < node->mNumChildren; ++i) {
                walk(node->mChildren[i]);
            }
        };
        // Walks every node of the motion scene; when two nodes share a name, byName keeps the last
        // one.
        walk(scene.mRootNode);
        const HumanoidBones bones = findMotionHumanoid(motion.json, names);
        if (!bones.complete()) {
            throw Fail{"a --motion file has no humanoid bones (VRMC_vrm_animation) to retarget"};
        }
        const aiAnimation& anim = *scene.mAnimations[0];
        const double tps = ticksPerSecond(anim);
        for (const auto& [bone, nodeName] : bones.nodes) {
            const int joint = humanoidJoint(bone);
            const auto sourceNode = byName.find(nodeName);
            if (joint <= 0 || sourceNode == byName.end()) {
                continue;
            }
            const aiNodeAnim* channel = nullptr;
            // When several channels name the node, the last one is used.
            for (unsigned c = 0; c < anim.mNumChannels; ++c) {
                if (nodeName == anim.mChannels[c]->mNodeName.C_Str()) {
                    channel = anim.mChannels[c];
                }
            }
            if (channel == nullptr) {
                continue;
            }
            const Pose sourceRest = decompose(sourceNode->second->mTransformation);
            // World rest rotation of the source bone's parent.
            Mat4 sourceParent;
            // The source parent chain is read through mParent pointers and multiplied with the
            // root-most matrix on the left.
            for (const aiNode* p = sourceNode->second->mParent; p != nullptr; p = p->mParent) {
                sourceParent = widen(p->mTransformation) * sourceParent;
            }
            const Mat4 sourceParentRotation = unscaled(sourceParent);
            const Mat4 targetParentRotation =
                restRotation(out_.joints[static_cast<std::size_t>(joint)].parent);
            for (int f = 0; f < stretch.frames; ++f) {
                const double tick = f / kFramesPerSecond * tps;
                const Pose p = sampleChannel(*channel, tick, sourceRest);
                // The bone's turn from its rest, in world space of the clip.
                const Mat4 delta = sourceParentRotation * rotationMatrix(p.q) *
                                   rotationMatrix(sourceRest.q).inverse() *
                                   sourceParentRotation.inverse();
                // delta is carried into the frame of the avatar's parent and applied to the avatar
                // bone's rest rotation. When the clip sits at its rest, delta is the identity and
                // local equals the avatar's rest rotation, so the bone does not move. Only the
                // rotation is written; translation keeps its rest value.
                const Mat4 local = targetParentRotation.inverse() * delta * targetParentRotation *
                                   rotationMatrix(rest_[static_cast<std::size_t>(joint)].q);
                poses_[static_cast<std::size_t>(joint)]
                      [static_cast<std::size_t>(stretch.start + f - 1)]
                          .q = quaternionOf(local);
            }
        }
    }

    static HumanoidBones findMotionHumanoid(const std::string& json,
                                            const std::vector<std::string>& names) {
        // VRMC_vrm_animation keeps the bones under humanoid.humanBones like
        // VRM 1.0; the same reader serves once the extension is renamed.
        std::string renamed = json;
        // Only the first occurrence of the key is renamed.
        const std::string key = "\"VRMC_vrm_animation\"";
        const auto at = renamed.find(key);
        if (at != std::string::npos) {
            renamed.replace(at, key.size(), "\"VRMC_vrm\"");
        }
        return findHumanoid(renamed, names);
    }

    static Mat4 unscaled(Mat4 m) {
        for (int c = 0; c < 3; ++c) {
            const double n = std::sqrt(m.at(0, c) * m.at(0, c) + m.at(1, c) * m.at(1, c) +
                                       m.at(2, c) * m.at(2, c));
            for (int r = 0; r < 3; ++r) {
                m.at(r, c) = n > 0 ? m.at(r, c) / n : 0.0;
            }
        }
        m.at(0, 3) = m.at(1, 3) = m.at(2, 3) = 0.0;
        return m;
    }

    // Takes the branch with the largest divisor (the trace, or the largest diagonal entry) to
    // avoid dividing by a small number. For the identity, trace 3 gives s = 0.25 and w = 1.
    static Quaternion quaternionOf(const Mat4& m) {
        const double trace = m.at(0, 0) + m.at(1, 1) + m.at(2, 2);
        Quaternion q;
        if (trace > 0) {
            const double s = 0.5 / std::sqrt(trace + 1.0);
            q = {0.25 / s, (m.at(2, 1) - m.at(1, 2)) * s, (m.at(0, 2) - m.at(2, 0)) * s,
                 (m.at(1, 0) - m.at(0, 1)) * s};
        } else if (m.at(0, 0) > m.at(1, 1) && m.at(0, 0) > m.at(2, 2)) {
            const double s = 2.0 * std::sqrt(1.0 + m.at(0, 0) - m.at(1, 1) - m.at(2, 2));
            q = {(m.at(2, 1) - m.at(1, 2)) / s, 0.25 * s, (m.at(0, 1) + m.at(1, 0)) / s,
                 (m.at(0, 2) + m.at(2, 0)) / s};
        } else if (m.at(1, 1) > m.at(2, 2)) {
            const double s = 2.0 * std::sqrt(1.0 + m.at(1, 1) - m.at(0, 0) - m.at(2, 2));
            q = {(m.at(0, 2) - m.at(2, 0)) / s, (m.at(0, 1) + m.at(1, 0)) / s, 0.25 * s,
                 (m.at(1, 2) + m.at(2, 1)) / s};
        } else {
            const double s = 2.0 * std::sqrt(1.0 + m.at(2, 2) - m.at(0, 0) - m.at(1, 1));
            q = {(m.at(1, 0) - m.at(0, 1)) / s, (m.at(0, 2) + m.at(2, 0)) / s,
                 (m.at(1, 2) + m.at(2, 1)) / s, 0.25 * s};
        }
        return normalized(q);
    }

    // ---- channels ---------------------------------------------------------

    void writeChannels() {
        for (std::size_t j = 0; j < out_.joints.size(); ++j) {
            Joint& joint = out_.joints[j];
            const auto& poses = poses_[j];
            joint.restTranslation = rest_[j].t;
            // FIXME: the viewer scales a joint before its rotation (T S R),
            // assimp after it (T R S); a joint that is both turned and scaled
            // unevenly (rare in characters) is not reproduced exactly.
            bool scaled = false;
            // Scale curves are written only for joints where some frame differs from 1 by more
            // than 1e-6 on any axis; other joints keep empty scale channels.
            for (const Pose& p : poses) {
                scaled = scaled || std::fabs(p.s.x - 1) > 1e-6 || std::fabs(p.s.y - 1) > 1e-6 ||
                         std::fabs(p.s.z - 1) > 1e-6;
            }
            Vec3 previous{};
            Quaternion previousTurn{2.0, 0.0, 0.0, 0.0};  // matches no rotation
            for (int axis = 0; axis < 3; ++axis) {
                joint.translate[axis].values.reserve(poses.size());
                joint.rotate[axis].values.reserve(poses.size());
            }
            for (const Pose& p : poses) {
                // Most joints hold still over most frames: the same turn
                // gives the same angles.
                const bool same = p.q.w == previousTurn.w && p.q.x == previousTurn.x &&
                                  p.q.y == previousTurn.y && p.q.z == previousTurn.z;
                // Each frame's angles are computed with the previous frame's angles passed in. An
                // identical quaternion reuses them without calling eulerZyx. A w of 2 lies outside
                // the range of a unit quaternion, so the first frame is always computed.
                const Vec3 e = same ? previous : eulerZyx(p.q, previous);
                previous = e;
                previousTurn = p.q;
                const double t[3] = {p.t.x, p.t.y, p.t.z};
                const double r[3] = {e.x, e.y, e.z};
                const double s[3] = {p.s.x, p.s.y, p.s.z};
                for (int axis = 0; axis < 3; ++axis) {
                    joint.translate[axis].values.push_back(t[axis]);
                    joint.rotate[axis].values.push_back(r[axis]);
                    if (scaled) {
                        joint.scale[axis].values.push_back(s[axis]);
                    }
                }
            }
        }
        // The per-frame poses are released once they are copied into the curves; nothing reads
        // them afterwards.
        poses_.clear();
    }

    // ---- camera -------------------------------------------------------------

    void frameCamera() {
        const Vec3& lo = out_.boundsLow;
        const Vec3& hi = out_.boundsHigh;
        constexpr double kFieldOfView = 30.0;
        // The vertical field of view is 30 degrees, so halfTan is tan(15°) ≈ 0.268.
        const double halfTan = std::tan(kFieldOfView * std::numbers::pi / 360.0);
        const double height = (hi.y - lo.y) * 1.15;
        const double width = (hi.x - lo.x) * 1.15;
        const int windowHeight = options_.windowHeight;
        // Wide enough for the character, at least half as wide as high.
        const double aspect = std::clamp(width / height, 0.5, 2.0);
        out_.windowHeight = windowHeight;
        // Example: bounds 1.7 high and 0.6 wide pad to 1.955 and 0.69, and the aspect of 0.35
        // clamps to 0.5, so a 600-high window is 300 wide. The distance is max(1.955 / 0.536, 0.69
        // / 0.268) ≈ max(3.65, 2.57) = 3.65.
        out_.windowWidth = std::max(1, static_cast<int>(std::lround(windowHeight * aspect)));
        const double distanceForHeight = height / (2.0 * halfTan);
        const double distanceForWidth = width / (2.0 * halfTan * aspect);
        const double distance = std::max(distanceForHeight, distanceForWidth);
        out_.camera.verticalFieldOfView = kFieldOfView;
        // The camera is centred on the bounds in x and y and sits `distance` beyond their highest
        // z.
        out_.camera.position = {(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, hi.z + distance};
    }

    const aiScene& scene_;
    const std::string& json_;
    std::string folder_;
    const ImportOptions& options_;
    const std::vector<std::pair<std::string, const ModelFile*>>& motions_;
    ImportedCharacter& out_;

    // Nodes that need a joint; every ancestor of a kept node is kept too.
    std::set<const aiNode*> keep_;
    // Kept nodes with parents before children; a node's joint index is its position here plus one.
    std::vector<const aiNode*> nodes_;
    std::vector<std::string> allNodeNames_;
    // Parents as read from the child lists; null for the scene root.
    std::map<const aiNode*, const aiNode*> parentOf_;
    std::map<const aiNode*, int> jointOfNode_;
    // Node name to joint; where names are shared, nodes without meshes win.
    std::map<std::string, int> jointOfName_;
    // Rest pose per joint, local to its parent; entry 0 becomes the placement.
    std::vector<Pose> rest_;
    // Rest world transform per joint, in placed space once placeCharacter has run.
    std::vector<Mat4> restGlobal_;
    Mat4 placement_;
    // Per mesh and blend target: the per-vertex rest skin matrices (empty for targets) and, in
    // meshNode_, the source node (null for targets).
    std::vector<std::vector<Mat4>> meshSkin_;
    std::vector<const aiNode*> meshNode_;
    std::map<int, double> defaultWeights_;  // blend target mesh -> weight at rest
    std::map<std::string, std::string> textureOfKey_;
    // Filled by material() during buildGeometry and moved into textures_ in run().
    std::vector<TextureDecoding::Job> textureJobs_;
    TextureDecoding& textures_;
    HumanoidBones humanoid_;
    bool isHumanoid_ = false;
    // The first free frame for the next reserve().
    int nextFrame_ = kFirstActionFrame;
    // Names held back for actions 97 to 99, so that clip names avoid them.
    std::set<std::string> actionNames_{"greeting", "body", "head"};
    // poses_[joint][frame − 1]; filled by layOutTimeline and emptied by writeChannels.
    std::vector<std::vector<Pose>> poses_;
};

}  // namespace

// Runs a Converter into a local character and moves it into `character` only on success, so a
// failed conversion leaves `character` as it was. Fail and bad_alloc become the result's error.
ConversionResult convertModel(const ModelFile& model, const std::string& modelFolder,
                              const ImportOptions& options,
                              const std::vector<std::pair<std::string, const ModelFile*>>& motions,
                              ImportedCharacter& character, TextureDecoding& textures) {
    ConversionResult result;
    if (model.scene == nullptr) {
        result.error = model.error;
        return result;
    }
    ImportedCharacter converted;
    try {
        Converter(model, modelFolder, options, motions, converted, textures).run();
    } catch (const Fail& failure) {
        result.error = failure.message;
        return result;
    } catch (const std::bad_alloc&) {
        result.error = "the model needs more memory than there is";
        return result;
    }
    character = std::move(converted);
    result.ok = true;
    return result;
}

// Collects the decoded textures into the character and clears the texture name of any mesh whose
// texture failed to decode. Returns true when some material lost its texture, which tells the
// caller the data file's text must be written again.
bool finishTextures(TextureDecoding& textures, ImportedCharacter& character) {
    std::set<std::string> missing;
    for (TextureDecoding::Result& result : textures.finish()) {
        if (result.tga) {
            character.textures.push_back({std::move(result.fileName), std::move(*result.tga)});
        } else {
            missing.insert(std::move(result.fileName));
        }
    }
    bool changed = false;
    for (Mesh& mesh : character.meshes) {
        if (missing.count(mesh.material.texture)) {
            mesh.material.texture.clear();
            changed = true;
        }
    }
    return changed;
}

}  // namespace plimbo::import
