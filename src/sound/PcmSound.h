// A sound decoded to PCM, ready to go into an output buffer, and the result
// of a decode: the sound, or the reason it could not be decoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/AudioOutput.h"

namespace plimbo {

// No sound file is read past this size, and no decode produces more PCM
// than kMaxPcmBytes (about 25 minutes of 44.1 kHz 16-bit stereo).
constexpr std::size_t kMaxSoundFileBytes = std::size_t{64} << 20;
constexpr std::size_t kMaxPcmBytes = std::size_t{256} << 20;

struct PcmSound {
    platform::PcmFormat format;
    std::vector<std::uint8_t> bytes;  // whole frames of `format`
};

struct SoundDecodeResult {
    std::optional<PcmSound> sound;
    std::string error;  // set when `sound` is empty

    explicit operator bool() const { return sound.has_value(); }
    static SoundDecodeResult failure(std::string reason) {
        return {std::nullopt, std::move(reason)};
    }
};

}  // namespace plimbo
