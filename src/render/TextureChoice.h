// Where the image of one texture name came from and what the upload gets:
// the pixels (a record's, or a file's image kept for this upload only), their
// size and the power-of-two size the upload scales them to.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "render/TextureImage.h"
#include "scene/TEXTURE.h"

namespace plimbo {

enum class TextureSource {
    kBaseNameFile,    // the file named by the part after the last "/"
    kEmbeddedRecord,  // the data file's image of that full name
    kFullNameFile,    // the file named by the full name
    kMissing,         // none of these: the texture stays empty
};

struct TextureChoice {
    std::string name;  // the full texture name
    TextureSource source = TextureSource::kMissing;
    // The record that holds the pixels, or null when they are fileImage's.
    const TEXTURE* record = nullptr;
    TextureImage fileImage;  // a file's image used for this upload only
    std::int32_t width = 0;  // of the pixels; 0 when missing
    std::int32_t height = 0;
    std::int32_t uploadWidth = 0;  // smallest power of two >= width; 0 when missing
    std::int32_t uploadHeight = 0;

    bool missing() const { return source == TextureSource::kMissing; }
    bool needsScaling() const { return uploadWidth != width || uploadHeight != height; }
    // width * height pixels, bottom row first; empty when missing.
    std::span<const std::uint32_t> pixels() const {
        return record != nullptr ? std::span<const std::uint32_t>(record->pixels)
                                 : std::span<const std::uint32_t>(fileImage.pixels);
    }
};

}  // namespace plimbo
