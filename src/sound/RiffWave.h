// The RIFF walk of a WAVE file held in memory: finds the wave format and the
// sample data. The walk follows chunk sizes exactly (no padding to even
// sizes) and refuses every chunk that reaches past the end of the bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "sound/WaveFormat.h"

namespace plimbo {

struct RiffWave {
    WaveFormat format;
    std::span<const std::uint8_t> data;  // the "data" chunk, inside the walked bytes
    std::size_t dataOffset = 0;          // of `data` within the walked bytes
};

// True when `bytes` begins with "RIFF" (whatever follows).
bool isRiff(std::span<const std::uint8_t> bytes);

// Walks the chunks from byte 12. The count of bytes left starts at the RIFF
// size field and drops by each chunk's data size; the walk fails when it runs
// out, or the bytes do, before a "data" chunk. A "fmt " chunk must be 16 bytes
// or at least 18 with an extra size that fits inside it. Nothing, with the
// reason in `error`, on any failure.
std::optional<RiffWave> parseRiffWave(std::span<const std::uint8_t> bytes, std::string& error);

}  // namespace plimbo
