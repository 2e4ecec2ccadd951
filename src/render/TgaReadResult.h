// What reading one TGA image gave: the image, or why there is none. A file
// that cannot be opened is told apart from one that is malformed, because the
// texture lookup tries further sources after the first but reports the second.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "render/TextureImage.h"

namespace plimbo {

enum class TgaFailure { kNone, kCannotOpen, kMalformed };

struct TgaReadResult {
    std::optional<TextureImage> image;
    TgaFailure failure = TgaFailure::kNone;
    std::string message;  // empty on success; plain ASCII text otherwise

    static TgaReadResult fail(TgaFailure failure, std::string message) {
        TgaReadResult result;
        result.failure = failure;
        result.message = std::move(message);
        return result;
    }
};

}  // namespace plimbo
