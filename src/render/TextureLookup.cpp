/*
 * Finds an image for each texture name without needing GL. lookUp tries the file of the base name,
 * then the model's record of the full name, then the file of the full name. It fills a
 * TextureChoice with the source and the power-of-two upload sizes, and lookUpTextures calls it for
 * each name up to kMaxTextures. When both a base-name file and a record exist, the file's pixels
 * are moved into the record, so the record itself changes from then on.
 */
#include "render/TextureLookup.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/CharacterFileName.h"
#include "render/TgaReader.h"

namespace plimbo {
namespace {

// Reads `path`; a file that is there but broken is reported, a file that is
// not there is just one source fewer.
std::optional<TextureImage> readReported(const TextureSources& sources, const std::string& path,
                                         std::FILE* diagnostics) {
    TgaReadResult result = sources.readFile(path);
    // Only a malformed file is printed; any other failure just yields no image.
    if (result.failure == TgaFailure::kMalformed) {
        std::fprintf(diagnostics, "%s: %s\n", path.c_str(), result.message.c_str());
    }
    return std::move(result.image);
}

bool usableRecord(const TEXTURE& record, std::FILE* diagnostics) {
    // The size must be positive, within kMaxTgaSide and exactly match the pixel count before the
    // record is used.
    const bool sized = record.width > 0 && record.height > 0 && record.width <= kMaxTgaSide &&
                       record.height <= kMaxTgaSide;
    if (sized && record.pixels.size() == static_cast<std::size_t>(record.width) *
                                             static_cast<std::size_t>(record.height)) {
        return true;
    }
    std::fprintf(diagnostics, "%s: embedded image of %d x %d holds %zu pixels\n",
                 record.name.c_str(), record.width, record.height, record.pixels.size());
    return false;
}

void setSizes(TextureChoice& choice, std::int32_t width, std::int32_t height) {
    choice.width = width;
    choice.height = height;
    choice.uploadWidth = powerOfTwoAtLeast(width);
    choice.uploadHeight = powerOfTwoAtLeast(height);
}

TextureChoice lookUp(const std::string& name, const TextureSources& sources,
                     std::FILE* diagnostics) {
    TextureChoice choice;
    choice.name = name;
    // Only "/" separates directories in texture names; "\" is part of a name.
    const std::size_t slash = name.rfind('/');
    const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);

    // For "skin/face.tga" the base "face.tga" is tried first, while the record is still looked up
    // by the full name.
    std::optional<TextureImage> file = readReported(sources, base, diagnostics);
    TEXTURE* record = sources.findRecord(name);
    if (file && record != nullptr) {
        // The file wins, and the record keeps its pixels from now on.
        record->width = file->width;
        record->height = file->height;
        record->pixels = std::move(file->pixels);
        choice.source = TextureSource::kBaseNameFile;
        choice.record = record;
    } else if (file) {
        choice.source = TextureSource::kBaseNameFile;
        choice.fileImage = std::move(*file);
    } else if (record != nullptr) {
        // A record that fails the check leaves the choice missing; the full-name file is tried
        // only when no record exists.
        if (usableRecord(*record, diagnostics)) {
            choice.source = TextureSource::kEmbeddedRecord;
            choice.record = record;
        }
    } else if (base != name) {
        // Without a directory part the full name is the file just tried.
        if (std::optional<TextureImage> full = readReported(sources, name, diagnostics)) {
            choice.source = TextureSource::kFullNameFile;
            choice.fileImage = std::move(*full);
        }
    }

    // Sizes come from the record whenever it holds the pixels, which after a file win are the
    // file's.
    if (choice.record != nullptr) {
        setSizes(choice, choice.record->width, choice.record->height);
    } else if (!choice.missing()) {
        setSizes(choice, choice.fileImage.width, choice.fileImage.height);
    } else {
        std::fprintf(diagnostics, "%s: ファイルないよ\n", name.c_str());
    }
    return choice;
}

}  // namespace

TextureSources modelTextureSources(CharacterModel& model) {
    return TextureSources{
        [](const std::string& path) { return readTga(platform::findCharacterFile(path)); },
        [&model](const std::string& name) { return model.textureAt(model.findTexture(name)); }};
}

std::int32_t powerOfTwoAtLeast(std::int32_t side) {
    std::int32_t power = 1;
    // Doubling stops at 2^30 so it cannot overflow: 300 goes 1, 2, ..., 256, 512 and gives 512,
    // and sides of 1 or less give 1.
    while (power < side && power < (1 << 30)) {
        power <<= 1;
    }
    return power;
}

std::vector<TextureChoice> lookUpTextures(std::span<const std::string> names,
                                          const TextureSources& sources, std::FILE* diagnostics) {
    std::vector<TextureChoice> choices;
    // With 200 names, only the first 128 get choices.
    const std::size_t count = std::min(names.size(), kMaxTextures);
    choices.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        choices.push_back(lookUp(names[i], sources, diagnostics));
    }
    return choices;
}

}  // namespace plimbo
