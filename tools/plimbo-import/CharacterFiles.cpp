/*
 * Runs an import from start to end: reads the model, reads and checks every motion file, converts
 * through convertModel, and gathers the character's files in a map from file name to bytes. The
 * data file is scrambled while the textures still decode. It is scrambled again only when
 * finishTextures drops a texture that failed, so its text matches the materials that are shipped.
 * Every failure leaves through failed(), which turns the message into a single line.
 */
#include "CharacterFiles.h"

#include <filesystem>

#include <assimp/scene.h>

#include "Conversion.h"
#include "DataFileText.h"
#include "ModelFile.h"
#include "data/DataFileScrambler.h"

namespace plimbo::import {

namespace {

ImportOutcome filesOf(const ModelFile& model, const std::string& folder,
                      const ImportOptions& options) {
    ImportOutcome outcome;
    std::vector<ModelFile> motionFiles;
    // Reserving keeps the vector from reallocating, so the element pointers stored in `motions`
    // stay valid while later motion files are appended.
    motionFiles.reserve(options.motions.size());
    std::vector<std::pair<std::string, const ModelFile*>> motions;
    for (const Motion& motion : options.motions) {
        motionFiles.push_back(readModelFile(motion.path));
        const ModelFile& file = motionFiles.back();
        if (file.scene == nullptr) {
            outcome.error = motion.path + ": " + file.error;
            return outcome;
        }
        if (file.scene->mNumAnimations == 0) {
            outcome.error = motion.path + ": the file holds no animation clip";
            return outcome;
        }
        motions.emplace_back(motion.name, &file);
    }
    ImportedCharacter character;
    TextureDecoding textures;
    const ConversionResult converted =
        convertModel(model, folder, options, motions, character, textures);
    if (!converted.ok) {
        outcome.error = converted.error;
        return outcome;
    }
    // Written while the textures decode; again in the rare case that one of
    // them cannot be decoded and its materials lose it.
    ScrambleOutcome scrambled = scrambleDataFile(dataFileText(character), DataFileMode::Scrambled);
    if (finishTextures(textures, character)) {
        scrambled = scrambleDataFile(dataFileText(character), DataFileMode::Scrambled);
    }
    if (!scrambled.ok) {
        outcome.error = "cannot write the data file: " + scrambled.error;
        return outcome;
    }
    // The map holds the scrambled data file, a message table and message.xml built from the
    // character, and one entry per decoded texture. Texture bytes are moved out, since the
    // character is not used afterwards.
    outcome.files["data.glj"] = scrambled.bytes;
    outcome.files["data.glj.txt"] = messageTable(character);
    outcome.files["message.xml"] = messageXml(character);
    for (Texture& texture : character.textures) {
        outcome.files[texture.fileName] = std::move(texture.bytes);
    }
    outcome.ok = true;
    return outcome;
}

// Messages name things from the file (nodes, meshes), which may hold any
// byte: the one line stays one line.
ImportOutcome failed(std::string error) {
    // Every byte below 0x20, newline and tab included, becomes a space, so "bad\nname" gives "bad
    // name". Bytes of 0x80 and above are kept, because the cast makes them unsigned.
    for (char& c : error) {
        if (static_cast<unsigned char>(c) < 0x20) {
            c = ' ';
        }
    }
    ImportOutcome outcome;
    outcome.error = error.empty() ? "the import failed" : std::move(error);
    return outcome;
}

}  // namespace

ImportOutcome importCharacter(const std::string& modelPath, const ImportOptions& options) {
    const ModelFile model = readModelFile(modelPath);
    if (model.scene == nullptr) {
        return failed(model.error);
    }
    // Texture paths in the model are resolved against the folder the model file sits in.
    ImportOutcome outcome =
        filesOf(model, std::filesystem::path(modelPath).parent_path().string(), options);
    return outcome.ok ? std::move(outcome) : failed(outcome.error);
}

ImportOutcome importCharacterBytes(const std::string& bytes, const std::string& extension,
                                   const ImportOptions& options) {
    const ModelFile model = readModelBytes(bytes, extension);
    if (model.scene == nullptr) {
        return failed(model.error);
    }
    return importModel(model, options);
}

ImportOutcome importModel(const ModelFile& model, const ImportOptions& options) {
    // A model held in memory has no folder of its own, so its textures are looked up from the
    // current directory.
    ImportOutcome outcome = filesOf(model, ".", options);
    return outcome.ok ? std::move(outcome) : failed(outcome.error);
}

}  // namespace plimbo::import
