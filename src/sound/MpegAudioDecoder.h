// Decodes an MPEG audio stream held in memory to 16-bit PCM with libmpg123,
// in the channel count and rate that the stream's format record asks for.
#pragma once

#include <cstdint>
#include <span>

#include "sound/PcmSound.h"

namespace plimbo {

// Decodes every complete frame of `stream`; a frame cut short at the end is
// dropped. Fails when nothing decodes, on a decoder error, or when the PCM
// would exceed kMaxPcmBytes.
SoundDecodeResult decodeMpegAudio(std::span<const std::uint8_t> stream, std::uint16_t channels,
                                  std::uint32_t samplesPerSecond);

}  // namespace plimbo
