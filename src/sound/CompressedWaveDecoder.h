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

// Hands a whole file of the WAVE family (RIFF, big-endian RIFX, RF64) to
// libsndfile as it stands, for the files the chunk walk above refuses: odd
// chunks with their pad byte, integer PCM wider than 16 bits, a "data" chunk
// longer than the file. Only its sound chunks reach libsndfile (metadata
// chunks are hidden from it); anything else, or anything libsndfile reads
// that is not a WAVE file, is refused.
SoundDecodeResult decodeWaveFileWithSndfile(std::span<const std::uint8_t> file);

}  // namespace plimbo
