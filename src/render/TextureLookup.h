// Finds the image of every texture name of the model before the upload: the
// base-name file, then the embedded record of the full name, then the
// full-name file. A file found while a record exists replaces the record's
// pixels. Needs no GL context; the upload works from its result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "render/TextureChoice.h"
#include "render/TgaReadResult.h"
#include "scene/CharacterModel.h"
#include "scene/TEXTURE.h"

namespace plimbo {

// Texture names the context holds; names past these are not loaded.
inline constexpr std::size_t kMaxTextures = 128;

// Where the lookup gets its images from: TGA files by path (readTga, relative
// to the working directory, in the program) and the model's embedded records
// by exact name (the first match, or null).
struct TextureSources {
    std::function<TgaReadResult(const std::string& path)> readFile;
    std::function<TEXTURE*(const std::string& name)> findRecord;
};

// The program's sources: readTga against the working directory (a name
// written on Windows, with "\" and in another letter case, finds its file)
// and the model's first TEXTURE of a name. The model must outlive the result.
TextureSources modelTextureSources(CharacterModel& model);

// The smallest power of two >= `side`, for sides 1 to 2^30.
std::int32_t powerOfTwoAtLeast(std::int32_t side);

// One choice per name, for at most the first kMaxTextures names, in order.
// A name with no image writes "<name>: ファイルないよ" to `diagnostics`, as does
// a file that exists but cannot be decoded ("<path>: <why>") and an embedded
// record whose size does not match its pixels.
std::vector<TextureChoice> lookUpTextures(std::span<const std::string> names,
                                          const TextureSources& sources,
                                          std::FILE* diagnostics = stderr);

}  // namespace plimbo
