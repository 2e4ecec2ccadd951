// The conversion of an assimp scene into an ImportedCharacter: geometry in
// the rest pose, the skeleton with every clip laid on one timeline at 30
// frames per second, blend shapes, textures, pick proxies, camera, actions
// (the model's clips, or generated ones for humanoids without clips) and
// the greeting.
#pragma once

#include <string>

#include "ImportOptions.h"
#include "ImportedCharacter.h"
#include "ModelFile.h"
#include "TextureExport.h"

namespace plimbo::import {

// Rest-pose height of every imported character, in data-file units: the
// viewer's camera clips at fixed distances, so characters are brought to
// one size.
inline constexpr double kCharacterHeight = 50.0;

struct ConversionResult {
    bool ok = false;
    std::string error;  // one line, why not
};

// `modelFolder` is where the model's external textures are looked up;
// `motions` are VRM Animation clips already read. The textures are still
// decoding in `textures` when it returns, so that the data file's text can
// be written meanwhile: finishTextures adds them to the character.
ConversionResult convertModel(const ModelFile& model, const std::string& modelFolder,
                              const ImportOptions& options,
                              const std::vector<std::pair<std::string, const ModelFile*>>& motions,
                              ImportedCharacter& character, TextureDecoding& textures);

// Waits for the textures and puts them into `character`; materials whose
// texture cannot be decoded are drawn in their colour. True when that took
// the texture from any material (the data file's text changes).
bool finishTextures(TextureDecoding& textures, ImportedCharacter& character);

}  // namespace plimbo::import
