// The whole import: reads the model (and the motion files), converts it and
// returns the character's files by name, or one line saying why not.
#pragma once

#include <map>
#include <string>

#include "ImportOptions.h"

namespace plimbo::import {

struct ImportOutcome {
    bool ok = false;
    std::string error;
    std::map<std::string, std::string> files;  // name in the folder -> bytes
};

ImportOutcome importCharacter(const std::string& modelPath, const ImportOptions& options);
// The same for a model already in memory (the fuzz target's entry);
// `extension` names the format.
ImportOutcome importCharacterBytes(const std::string& bytes, const std::string& extension,
                                   const ImportOptions& options);
// The conversion of a model assimp has read (the fuzz target's entry, which
// bends a read scene before converting it).
struct ModelFile;
ImportOutcome importModel(const ModelFile& model, const ImportOptions& options);

}  // namespace plimbo::import
