// Writes RGBA images as PNG files, for snapshots and the authoring tools.
// Works on plain bytes; no GL context is involved.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "render/PngWriteResult.h"

namespace plimbo {

// Writes `width` x `height` pixels of 4 bytes (red, green, blue, straight
// alpha), rows top-down, to `path` (replacing it). Fails with a message when
// the size does not match the buffer or the file cannot be written; a regular
// file left half-written is removed.
PngWriteResult writePng(const std::string& path, std::int32_t width, std::int32_t height,
                        std::span<const std::uint8_t> rgbaTopDown);

}  // namespace plimbo
