// Textures of the model as the TGA files the viewer reads: embedded images
// and external files are decoded (PNG with libpng, JPEG and the rest with
// Qt's image reader), scaled down to at most kMaxTextureSide and written as
// 32-bit TGA with alpha.
#pragma once

#include <optional>
#include <string>

struct aiScene;

namespace plimbo::import {

inline constexpr int kMaxTextureSide = 1024;

enum class AlphaUse {
    Opaque,  // alpha ignored
    Blend,   // alpha kept
    Cutout,  // alpha made 0 or 255 at the cutoff
};

// The TGA bytes for the texture `path` names (an embedded "*N" or a file
// relative to `folder`), or nothing when it cannot be decoded.
std::optional<std::string> exportTexture(const aiScene& scene, const std::string& path,
                                         const std::string& folder, AlphaUse alpha, double cutoff);

}  // namespace plimbo::import
