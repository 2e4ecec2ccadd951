// Feeds arbitrary bytes to the sound loader's decoding path: the RIFF walk,
// the ID3v2 skip, the MPEG frame-header checks, libmpg123, libsndfile and the
// descrambling of names ending in "z".
#include <cstddef>
#include <cstdint>
#include <span>

#include "sound/SoundDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const plimbo::SoundDecodeResult result =
        plimbo::decodeSoundData(std::span<const std::uint8_t>(data, size), "fuzz.waz");
    if (result) {
        const plimbo::PcmSound& sound = *result.sound;
        // What a buffer is made from: whole frames of a format the output takes.
        if (sound.bytes.empty() || sound.bytes.size() % sound.format.frameBytes() != 0 ||
            !plimbo::platform::isSupportedPcmFormat(sound.format) ||
            sound.bytes.size() > plimbo::kMaxPcmBytes) {
            __builtin_trap();
        }
    } else if (result.error.empty()) {
        __builtin_trap();
    }
    return 0;
}
