// Arbitrary bytes through the TGA reader, from memory and from a file read in
// small chunks (whose size the first byte picks); both must agree, and an
// image must be as large as it says.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "render/StraightAlpha.h"
#include "render/TgaReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const plimbo::TgaReadResult fromMemory = plimbo::readTgaFromMemory(bytes);
    if (fromMemory.image) {
        const plimbo::TextureImage& image = *fromMemory.image;
        if (image.width <= 0 || image.height <= 0 || image.width > plimbo::kMaxTgaSide ||
            image.height > plimbo::kMaxTgaSide ||
            image.pixels.size() != static_cast<std::size_t>(image.width) * image.height) {
            std::abort();
        }
        if (plimbo::toStraightTopDownRgba(image).size() != image.pixels.size() * 4) {
            std::abort();
        }
    } else if (fromMemory.message.empty()) {
        std::abort();
    }

    if (size == 0) {
        return 0;
    }
    std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (file == nullptr) {
        return 0;
    }
    plimbo::TgaByteStream stream(file, size, 1 + data[0] % 16);
    const plimbo::TgaReadResult fromFile = plimbo::readTgaFromStream(stream);
    std::fclose(file);
    if (fromFile.image.has_value() != fromMemory.image.has_value() ||
        (fromFile.image && fromFile.image->pixels != fromMemory.image->pixels) ||
        fromFile.message != fromMemory.message) {
        std::abort();
    }
    return 0;
}
