/*
 * Builds a complete PCM WAVE file in memory: a 44-byte header of RIFF, "fmt " and "data" chunk
 * fields written through the riff helpers, then the sample bytes, then a zero pad byte when their
 * count is odd.
 */
#include "sound/WaveFileWriter.h"

#include "sound/RiffBytes.h"

namespace plimbo {

using riff::put16;
using riff::put32;
using riff::putId;

std::vector<std::uint8_t> encodePcmWave(const platform::PcmFormat& format,
                                        std::span<const std::uint8_t> samples) {
    const auto dataBytes = static_cast<std::uint32_t>(samples.size());
    const std::uint32_t padding = dataBytes & 1;
    const auto blockAlign = static_cast<std::uint32_t>(format.frameBytes());
    std::vector<std::uint8_t> out;
    out.reserve(44 + samples.size() + padding);
    putId(out, "RIFF");
    // The RIFF size counts everything after its own 8 bytes: "WAVE" 4, the fmt header and body 8 +
    // 16, the data header 8, then the data and pad. For 1001 sample bytes this is 36 + 1001 + 1 =
    // 1038, and the whole vector is 1046 bytes.
    put32(out, 4 + 8 + 16 + 8 + dataBytes + padding);
    putId(out, "WAVE");
    putId(out, "fmt ");
    put32(out, 16);
    put16(out, 1);
    put16(out, format.channels);
    put32(out, format.samplesPerSecond);
    // The byte rate is frames per second times frame size: 44100 × 4 = 176400 for a 4-byte frame.
    put32(out, format.samplesPerSecond * blockAlign);
    put16(out, blockAlign);
    put16(out, format.bitsPerSample);
    putId(out, "data");
    // The data size leaves out the pad byte, which only keeps the chunk at an even length.
    put32(out, dataBytes);
    out.insert(out.end(), samples.begin(), samples.end());
    if (padding != 0) {
        out.push_back(0);
    }
    return out;
}

}  // namespace plimbo
