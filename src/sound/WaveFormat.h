// The wave-format record of a RIFF WAVE file's "fmt " chunk: the 16-byte
// base fields decoded, and the record's bytes (base, extra size and extra
// bytes) kept for the decoders of compressed formats.
#pragma once

#include <cstdint>
#include <vector>

namespace plimbo {

constexpr std::uint16_t kWaveFormatPcm = 1;

struct WaveFormat {
    std::uint16_t formatTag = 0;
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSecond = 0;
    std::uint32_t averageBytesPerSecond = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    // The whole record, at least 18 bytes: a 16-byte "fmt " chunk is widened
    // with a zero extra size.
    std::vector<std::uint8_t> record;
};

}  // namespace plimbo
