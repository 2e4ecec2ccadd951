/*
 * Decodes in-memory MPEG audio through libmpg123's feed interface. After it checks the target PCM
 * format and makes sure the library is initialised, it fixes one signed 16-bit output format on a
 * new handle. It then loops on mpg123_decode with no new input, feeding the stream in 16 KiB
 * pieces only when the decoder asks for more and appending each output chunk to the sound. The
 * loop ends once all input has been fed and more is still needed, or at MPG123_DONE. Any decoder
 * error, a switch to another format, or output past kMaxPcmBytes fails the whole decode.
 */
#include "sound/MpegAudioDecoder.h"

#include <mpg123.h>

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>

namespace plimbo {

namespace {

// kFeedBytes is the input piece handed over per mpg123_feed call; kOutputBytes is the scratch
// space filled by each mpg123_decode call.
constexpr std::size_t kFeedBytes = 16 * 1024;
constexpr std::size_t kOutputBytes = 32 * 1024;

struct HandleDeleter {
    void operator()(mpg123_handle* handle) const { mpg123_delete(handle); }
};
using Mpg123Handle = std::unique_ptr<mpg123_handle, HandleDeleter>;

// Older libmpg123 releases need one global initialisation before any handle.
bool initialiseLibrary() {
    // The result is cached, so a failed mpg123_init is never retried and every later call reports
    // the same failure.
    static std::once_flag once;
    static int result = MPG123_ERR;
    std::call_once(once, [] { result = mpg123_init(); });
    return result == MPG123_OK;
}

// MPG123_ERR means the detail is kept in the handle; any other code has fixed text of its own.
std::string errorText(mpg123_handle* handle, int code) {
    return std::string("MP3 decoding failed: ") +
           (code == MPG123_ERR ? mpg123_strerror(handle) : mpg123_plain_strerror(code));
}

}  // namespace

SoundDecodeResult decodeMpegAudio(std::span<const std::uint8_t> stream, std::uint16_t channels,
                                  std::uint32_t samplesPerSecond) {
    const platform::PcmFormat target{channels, samplesPerSecond, 16};
    if (!platform::isSupportedPcmFormat(target)) {
        return SoundDecodeResult::failure(
            "unsupported MP3 output format: " + std::to_string(channels) + " channels at " +
            std::to_string(samplesPerSecond) + " Hz");
    }
    if (!initialiseLibrary()) {
        return SoundDecodeResult::failure("libmpg123 could not be initialised");
    }
    int code = MPG123_OK;
    // The unique_ptr deletes the handle on every early return below.
    Mpg123Handle handle(mpg123_new(nullptr, &code));
    if (!handle) {
        return SoundDecodeResult::failure(errorText(nullptr, code));
    }
    mpg123_handle* mh = handle.get();
    // One fixed output format: the decoder converts (or refuses) rather than
    // switching formats halfway through the buffer.
    if (mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_NO_FRANKENSTEIN, 0.0) !=
            MPG123_OK ||
        mpg123_format_none(mh) != MPG123_OK ||
        mpg123_format(mh, static_cast<long>(samplesPerSecond),
                      channels == 1 ? MPG123_MONO : MPG123_STEREO,
                      MPG123_ENC_SIGNED_16) != MPG123_OK ||
        mpg123_open_feed(mh) != MPG123_OK) {
        return SoundDecodeResult::failure(errorText(mh, MPG123_ERR));
    }

    PcmSound sound;
    sound.format = target;
    std::array<unsigned char, kOutputBytes> output;
    std::size_t fed = 0;
    for (;;) {
        std::size_t produced = 0;
        // Only data already fed is decoded here, so the first pass returns MPG123_NEED_MORE and
        // triggers the first feed.
        code = mpg123_decode(mh, nullptr, 0, output.data(), output.size(), &produced);
        // Checked before inserting, and the size never passes kMaxPcmBytes, so the subtraction
        // cannot wrap; the message shows 256 for 256 MiB.
        if (produced > kMaxPcmBytes - sound.bytes.size()) {
            return SoundDecodeResult::failure("MP3 decodes to more than " +
                                              std::to_string(kMaxPcmBytes >> 20) + " MiB");
        }
        sound.bytes.insert(sound.bytes.end(), output.begin(), output.begin() + produced);
        if (code == MPG123_OK) {
            continue;
        }
        // The decoder reports its format this way once output starts; anything but the format
        // fixed above is refused.
        if (code == MPG123_NEW_FORMAT) {
            long rate = 0;
            int outChannels = 0;
            int encoding = 0;
            if (mpg123_getformat(mh, &rate, &outChannels, &encoding) != MPG123_OK ||
                rate != static_cast<long>(samplesPerSecond) || outChannels != channels ||
                encoding != MPG123_ENC_SIGNED_16) {
                return SoundDecodeResult::failure("MP3 decoder chose another output format");
            }
            continue;
        }
        if (code == MPG123_NEED_MORE) {
            if (fed == stream.size()) {
                break;  // what is left is at most a frame cut short
            }
            // A 40000-byte stream is fed as 16384, 16384 and then 7232 bytes.
            const std::size_t piece = std::min(kFeedBytes, stream.size() - fed);
            if (mpg123_feed(mh, stream.data() + fed, piece) != MPG123_OK) {
                return SoundDecodeResult::failure(errorText(mh, MPG123_ERR));
            }
            fed += piece;
            continue;
        }
        if (code == MPG123_DONE) {
            break;
        }
        return SoundDecodeResult::failure(errorText(mh, code));
    }
    // Empty when no whole frame decoded, including when the stream holds only a frame cut short.
    if (sound.bytes.empty()) {
        return SoundDecodeResult::failure("no complete MP3 frame");
    }
    return {std::move(sound), {}};
}

}  // namespace plimbo
