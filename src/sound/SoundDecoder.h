// Turns a sound file as the data file names it into PCM: WAV (PCM, or any
// format the decoders know; what the chunk walk refuses, libsndfile reads
// whole) or MP3 behind optional ID3v2 tags or padding, descrambled when the
// name ends in "z": the decoded PCM, except for PCM wider than 16 bits,
// whose sample bytes are descrambled in the file before libsndfile reads it. Loading into slots and
// the authoring tool share this one path, so both hear exactly the same samples.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "sound/PcmSound.h"

namespace plimbo {

// Decodes the bytes of a sound file; `name` only decides descrambling.
SoundDecodeResult decodeSoundData(std::span<const std::uint8_t> bytes, std::string_view name);

// Reads the file `name` (see readSoundFile: relative to the working
// directory, a missing ".wav" falls back to ".mp3") and decodes it.
SoundDecodeResult decodeSoundFile(std::string_view name);

// True when the name's last character, lower-cased, is 'z'.
bool isScrambledSoundName(std::string_view name);

}  // namespace plimbo
