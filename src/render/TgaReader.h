// Decodes Truevision TGA images (types 1, 2, 3 uncompressed, 9, 10, 11
// run-length encoded) into premultiplied RGBA textures with rows bottom-up,
// whatever corner the file starts in. Bad input gives a result with a message,
// never a crash or an allocation the data cannot back.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "render/TgaByteStream.h"
#include "render/TgaReadResult.h"

namespace plimbo {

// Largest width and height accepted; also the largest texture side uploaded.
inline constexpr std::int32_t kMaxTgaSide = 16384;

// Reads the file at `path` (relative paths against the working directory).
// kCannotOpen when there is no readable regular file there.
TgaReadResult readTga(const std::string& path);
// Decodes a whole TGA file held in memory.
TgaReadResult readTgaFromMemory(std::span<const std::uint8_t> bytes);
// Decodes from `stream`; the other two are built on it.
TgaReadResult readTgaFromStream(TgaByteStream& stream);

// One raw TGA value, read as 0xAARRGGBB for 24 and 32 bits and as 5-5-5 or
// 5-6-5 for 15 and 16 bits, as the premultiplied pixel the upload takes.
// `bits` is the colour-map entry size for mapped images, else the pixel depth;
// `alphaBits` is the low nibble of the image descriptor.
std::uint32_t convertPixel(int bits, std::uint32_t raw, int alphaBits);

// One raw value of a grey image (types 3 and 11): 8 bits are an opaque grey
// level; 16 bits with 8 attribute bits are grey (low byte) and alpha (high
// byte). Other sizes read as convertPixel reads them.
std::uint32_t convertGreyPixel(int bits, std::uint32_t raw, int alphaBits);

}  // namespace plimbo
