/*
 * Loads a model with assimp and keeps, beside the scene, the glTF JSON text taken from the same
 * bytes, for the data assimp does not read. readModelFile checks the size, reads the whole file
 * and hands .vrm and .vrma bytes to readModelBytes; assimp reads every other format from its path.
 * When assimp fails, the scene stays null and error holds a one-line reason. The importer owns the
 * scene, so the two travel together in ModelFile.
 */
#include "ModelFile.h"

#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace plimbo::import {

namespace {

// The post-processing for every read: triangles only, identical vertices merged, smooth normals,
// primitives sorted by type, armature data filled in, and the result validated.
constexpr unsigned kSteps = aiProcess_Triangulate | aiProcess_JoinIdenticalVertices |
                            aiProcess_GenSmoothNormals | aiProcess_SortByPType |
                            aiProcess_PopulateArmatureData | aiProcess_ValidateDataStructure;

std::uint32_t littleEndian32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    // Takes the four bytes at `at`, highest first, so 10 00 00 00 gives 16; the caller must make
    // sure at + 4 lies within the string.
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return value;
}

// The JSON chunk of a binary glTF: the first chunk after the 12-byte header.
std::string glbJson(const std::string& bytes) {
    // The 12-byte header is followed by the first chunk's length at 12 and its type at 16, with
    // its data from 20.
    if (bytes.size() < 20 || bytes.compare(0, 4, "glTF") != 0 ||
        bytes.compare(16, 4, "JSON") != 0) {
        return {};
    }
    const std::uint32_t length = littleEndian32(bytes, 12);
    // Comparing against size minus 20, instead of adding 20 to length, cannot wrap around, since
    // size is at least 20 here.
    if (length > bytes.size() - 20) {
        return {};
    }
    return bytes.substr(20, length);
}

std::string lowerExtension(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    // Drops the dot: "Model.VRM" gives "vrm", and a path without an extension gives an empty
    // string.
    if (!extension.empty()) {
        extension.erase(0, 1);
    }
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

std::string jsonOf(const std::string& bytes, const std::string& extension) {
    if (extension == "gltf") {
        return bytes;
    }
    if (extension == "glb" || extension == "vrm" || extension == "vrma") {
        return glbJson(bytes);
    }
    return {};
}

// assimp's messages may run over several lines; the import reports one.
std::string oneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r' || c == '\t') {
            c = ' ';
        }
    }
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    // A message that is empty after trimming still gives a reason, so a null scene never comes
    // with an empty error.
    return text.empty() ? "not a model assimp can read" : text;
}

}  // namespace

ModelFile readModelBytes(const std::string& bytes, const std::string& extension) {
    ModelFile file;
    file.importer = std::make_unique<Assimp::Importer>();
    // assimp chooses its importer by the hint, so all three binary-glTF extensions pass as "glb".
    const bool binaryGltf = extension == "vrm" || extension == "vrma" || extension == "glb";
    const std::string hint = binaryGltf ? "glb" : extension;
    file.scene =
        file.importer->ReadFileFromMemory(bytes.data(), bytes.size(), kSteps, hint.c_str());
    if (file.scene == nullptr) {
        file.error = oneLine(file.importer->GetErrorString());
    }
    file.json = jsonOf(bytes, extension);
    return file;
}

ModelFile readModelFile(const std::string& path) {
    ModelFile file;
    std::error_code code;
    const auto size = std::filesystem::file_size(path, code);
    // A missing file and a directory both end here.
    if (code || !std::filesystem::is_regular_file(path)) {
        file.error = "cannot read the file";
        return file;
    }
    if (static_cast<long long>(size) > kMaxModelBytes) {
        file.error = "the file is larger than 512 MB";
        return file;
    }
    std::ifstream in(path, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
        file.error = "cannot read the file";
        return file;
    }
    const std::string extension = lowerExtension(path);
    if (extension == "vrm" || extension == "vrma") {
        return readModelBytes(bytes, extension);
    }
    // Other formats may name further files (textures, .bin buffers, .mtl)
    // beside the model, so assimp reads them from the path.
    file.importer = std::make_unique<Assimp::Importer>();
    file.scene = file.importer->ReadFile(path, kSteps);
    if (file.scene == nullptr) {
        file.error = oneLine(file.importer->GetErrorString());
    }
    // The JSON comes from the bytes read above: the whole file for .gltf, the first chunk for
    // .glb.
    file.json = jsonOf(bytes, extension);
    return file;
}

}  // namespace plimbo::import
