// The conversion against every scene a reader may hand it. The input picks
// one of the seed models (read by assimp from trusted files) and bends its
// numbers: positions, normals, texture coordinates, weights, the vertices
// bones name, face indices, key times and values, node transforms. assimp's
// own validator then refuses what no reader hands over, and the rest goes
// through the whole import: the conversion, the texture decoding and the
// data file's writing and scrambling. An import either succeeds with a data
// file or fails with one line; it never crashes.
//
// Arbitrary bytes are not given to assimp's parsers here: those trust the
// counts in a file and overrun their buffers (glTF, MD5), ask for tens of
// gigabytes (X) or loop for minutes (PLY), which the sanitizer reports as
// the library's faults, not the converter's (plimbo-import itself bounds
// its address space and its time for them).
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "CharacterFiles.h"
#include "ModelFile.h"

namespace {

void check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

std::vector<std::string> seedModels() {
    std::vector<std::string> paths;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(PLIMBO_IMPORT_MODELS, error)) {
        const std::string extension = entry.path().extension().string();
        if (extension == ".glb" || extension == ".gltf" || extension == ".vrm") {
            paths.push_back(entry.path().string());
        }
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Values at the edges of what a number in a model file can hold.
float edgeValue(std::uint8_t pick) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    static const std::array<float, 16> values{0.0f,
                                              -0.0f,
                                              1.0f,
                                              -1.0f,
                                              0.5f,
                                              2.0f,
                                              1e-30f,
                                              -1e-30f,
                                              1e30f,
                                              -1e30f,
                                              100000.0f,
                                              std::numeric_limits<float>::max(),
                                              std::numeric_limits<float>::denorm_min(),
                                              kInf,
                                              -kInf,
                                              std::numeric_limits<float>::quiet_NaN()};
    return values[pick % values.size()];
}

// One change to the scene: `what` picks the kind, `which` the element,
// `value` the new number or index.
void bend(aiScene& scene, std::uint8_t what, std::uint16_t which, std::uint8_t value) {
    const float edge = edgeValue(value);
    switch (what % 8) {
        case 0:
        case 1:
            if (scene.mNumMeshes > 0) {
                aiMesh& mesh = *scene.mMeshes[which % scene.mNumMeshes];
                if (mesh.mNumVertices == 0) {
                    return;
                }
                const unsigned vertex = (which >> 4) % mesh.mNumVertices;
                aiVector3D* list = what % 8 == 0              ? mesh.mVertices
                                   : mesh.mNormals != nullptr ? mesh.mNormals
                                                              : mesh.mTextureCoords[0];
                if (list != nullptr) {
                    list[vertex][value % 3] = edge;
                }
            }
            return;
        case 2:
            if (scene.mNumMeshes > 0) {
                aiMesh& mesh = *scene.mMeshes[which % scene.mNumMeshes];
                if (mesh.mNumBones > 0) {
                    aiBone& bone = *mesh.mBones[(which >> 4) % mesh.mNumBones];
                    if (bone.mNumWeights > 0) {
                        aiVertexWeight& weight = bone.mWeights[(which >> 8) % bone.mNumWeights];
                        if (value & 0x80) {
                            weight.mVertexId =
                                static_cast<unsigned>(value & 0x7f) * 7 % (mesh.mNumVertices + 2);
                        } else {
                            weight.mWeight = edge;
                        }
                    }
                }
            }
            return;
        case 3:
            if (scene.mNumMeshes > 0) {
                aiMesh& mesh = *scene.mMeshes[which % scene.mNumMeshes];
                if (mesh.mNumFaces > 0) {
                    aiFace& face = mesh.mFaces[(which >> 4) % mesh.mNumFaces];
                    if (face.mNumIndices > 0) {
                        face.mIndices[value % face.mNumIndices] =
                            static_cast<unsigned>(which >> 8) % (mesh.mNumVertices + 2);
                    }
                }
            }
            return;
        case 4:
        case 5:
            if (scene.mNumAnimations > 0) {
                aiAnimation& clip = *scene.mAnimations[which % scene.mNumAnimations];
                if (clip.mNumChannels == 0) {
                    return;
                }
                aiNodeAnim& channel = *clip.mChannels[(which >> 4) % clip.mNumChannels];
                if (what % 8 == 4 && channel.mNumRotationKeys > 0) {
                    aiQuatKey& key = channel.mRotationKeys[(which >> 8) % channel.mNumRotationKeys];
                    if (value & 0x80) {
                        key.mTime = edge;
                    } else {
                        (&key.mValue.w)[value % 4] = edge;
                    }
                } else if (channel.mNumPositionKeys > 0) {
                    aiVectorKey& key =
                        channel.mPositionKeys[(which >> 8) % channel.mNumPositionKeys];
                    if (value & 0x80) {
                        key.mTime = edge;
                    } else {
                        key.mValue[value % 3] = edge;
                    }
                }
            }
            return;
        case 6: {
            // The nodes in depth-first order; the transform of the one picked.
            std::vector<aiNode*> nodes{scene.mRootNode};
            for (std::size_t i = 0; i < nodes.size() && nodes.size() < 4096; ++i) {
                for (unsigned c = 0; c < nodes[i]->mNumChildren; ++c) {
                    nodes.push_back(nodes[i]->mChildren[c]);
                }
            }
            aiNode& node = *nodes[which % nodes.size()];
            node.mTransformation[value % 4][(value >> 2) % 4] =
                edgeValue(static_cast<std::uint8_t>(which >> 8));
            return;
        }
        default:
            if (scene.mNumAnimations > 0) {
                aiAnimation& clip = *scene.mAnimations[which % scene.mNumAnimations];
                if (value & 0x80) {
                    clip.mDuration = edge;
                } else {
                    clip.mTicksPerSecond = edge;
                }
            }
            return;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<std::string> models = seedModels();
    if (models.empty() || size == 0) {
        return 0;
    }
    plimbo::import::ModelFile model =
        plimbo::import::readModelFile(models[data[0] % models.size()]);
    check(model.scene != nullptr);
    aiScene& scene = *const_cast<aiScene*>(model.scene);
    for (std::size_t at = 1; at + 4 <= size && at < 1 + 4 * 64; at += 4) {
        bend(scene, data[at], static_cast<std::uint16_t>(data[at + 1] | data[at + 2] << 8),
             data[at + 3]);
    }
    model.scene = model.importer->ApplyPostProcessing(aiProcess_ValidateDataStructure);
    if (model.scene == nullptr) {
        return 0;
    }
    const plimbo::import::ImportOutcome outcome = plimbo::import::importModel(model, {});
    if (outcome.ok) {
        check(outcome.files.count("data.glj") == 1);
        check(outcome.error.empty());
    } else {
        check(!outcome.error.empty());
        check(outcome.error.find('\n') == std::string::npos);
        check(outcome.files.empty());
    }
    return 0;
}
