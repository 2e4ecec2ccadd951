// Reading a model file with assimp. VRM and VRM Animation files are binary
// glTF under another extension, which assimp does not recognise; they are
// read from memory with the glTF hint. The glTF JSON (of .gltf, .glb, .vrm
// and .vrma files) is kept for the extensions assimp does not read.
#pragma once

#include <assimp/Importer.hpp>
#include <memory>
#include <string>

struct aiScene;

namespace plimbo::import {

struct ModelFile {
    std::unique_ptr<Assimp::Importer> importer;
    const aiScene* scene = nullptr;
    std::string json;   // the glTF JSON chunk, empty for other formats
    std::string error;  // why scene is null
};

// Files above this size are refused before assimp sees them.
inline constexpr long long kMaxModelBytes = 512ll << 20;

ModelFile readModelFile(const std::string& path);
// The same from bytes already in memory; `extension` (lower case, no dot)
// tells the format.
ModelFile readModelBytes(const std::string& bytes, const std::string& extension);

}  // namespace plimbo::import
