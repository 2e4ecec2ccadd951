// Decodes the sample data of a WAVE file in a compressed or non-integer
// format (IMA and MS ADPCM, mu-law, A-law, IEEE float, GSM and the others
// libsndfile knows) to 16-bit PCM, from memory.
#pragma once

#include <cstdint>
#include <span>

#include "sound/PcmSound.h"
#include "sound/WaveFormat.h"

namespace plimbo {

// The decoder sees exactly `format.record` and `data`, rebuilt into a minimal
// WAVE stream, so it decodes the chunks the RIFF walk chose and nothing else.
SoundDecodeResult decodeCompressedWave(const WaveFormat& format,
                                       std::span<const std::uint8_t> data);

}  // namespace plimbo
