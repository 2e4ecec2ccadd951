// Writes decoded sounds as plain PCM WAVE files, for the authoring tool and
// for tests that need sound files of their own.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/AudioOutput.h"

namespace plimbo {

// "RIFF", "WAVE", a 16-byte "fmt " chunk (format tag 1) and a "data" chunk
// holding `samples`, padded to an even size as other readers expect.
std::vector<std::uint8_t> encodePcmWave(const platform::PcmFormat& format,
                                        std::span<const std::uint8_t> samples);

}  // namespace plimbo
