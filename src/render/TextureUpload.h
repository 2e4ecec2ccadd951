// Turns the model's texture images into OpenGL textures of the current
// context: 128 names generated in one go, each image scaled up to
// power-of-two sides on the processor and uploaded once; drawing only binds
// them. Everything here needs a current context.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <span>

#include "render/TextureChoice.h"
#include "render/TextureLookup.h"
#include "scene/CharacterModel.h"

namespace plimbo {

// The context's texture names; entry i belongs to texture name i of the
// model. A name without an image holds kNoTexture, so binding it gives an
// incomplete texture and the mesh draws untextured.
using TextureNames = std::array<std::uint32_t, kMaxTextures>;
inline constexpr std::uint32_t kNoTexture = 0xFFFFFFFF;

// Deletes whatever `names` held from an earlier load (a reload after a file
// drop would otherwise leak them), generates kMaxTextures new names and
// uploads choice i into name i: RGBA bytes, modulate, repeat in both
// directions, linear filters. A missing image, or one the driver cannot
// take, is reported to `diagnostics` (missing ones by the lookup already)
// and its entry set to kNoTexture.
void uploadTextures(std::span<const TextureChoice> choices, TextureNames& names,
                    std::FILE* diagnostics = stderr);

// Looks up the images of the model's texture names (files relative to the
// working directory, then the embedded records) and uploads them.
void loadTextures(CharacterModel& model, TextureNames& names, std::FILE* diagnostics = stderr);

// Deletes all the names and sets them to 0. Needs the context they belong to.
void releaseTextures(TextureNames& names);

}  // namespace plimbo
