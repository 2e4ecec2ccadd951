#include "sound/SoundDecoder.h"

#include <optional>
#include <string>
#include <vector>

#include "sound/CompressedWaveDecoder.h"
#include "sound/Descramble.h"
#include "sound/MpegAudioDecoder.h"
#include "sound/MpegLayer3Format.h"
#include "sound/RiffWave.h"
#include "sound/SoundFile.h"

namespace plimbo {

namespace {

std::string describe(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
    return std::to_string(channels) + " channels, " + std::to_string(rate) + " Hz, " +
           std::to_string(bits) + " bits";
}

bool isWaveFamily(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 4) {
        return false;
    }
    const std::string_view magic(reinterpret_cast<const char*>(bytes.data()), 4);
    return magic == "RIFF" || magic == "RIFX" || magic == "RF64";
}

SoundDecodeResult decodeWaveOwnWay(std::span<const std::uint8_t> bytes) {
    std::string error;
    std::optional<RiffWave> wave = parseRiffWave(bytes, error);
    if (!wave) {
        return SoundDecodeResult::failure(error);
    }
    const WaveFormat& format = wave->format;
    if (format.formatTag == kWaveFormatPcm) {
        const platform::PcmFormat pcm{format.channels, format.samplesPerSecond,
                                      format.bitsPerSample};
        if (!platform::isSupportedPcmFormat(pcm)) {
            return SoundDecodeResult::failure(
                "unsupported PCM format: " +
                describe(format.channels, format.samplesPerSecond, format.bitsPerSample));
        }
        return {PcmSound{pcm, {wave->data.begin(), wave->data.end()}}, {}};
    }
    if (format.formatTag == kWaveFormatMpegLayer3) {
        return decodeMpegAudio(wave->data, format.channels, format.samplesPerSecond);
    }
    return decodeCompressedWave(format, wave->data);
}

// PCM wider than 16 bits that the walk finds but the output cannot take, with
// its sample bytes descrambled in a copy of the file: the scrambling tool
// XORs the file's own sample bytes, so they are undone before decoding.
std::optional<std::vector<std::uint8_t>> descrambledWidePcm(std::span<const std::uint8_t> bytes) {
    std::string error;
    const std::optional<RiffWave> wave = parseRiffWave(bytes, error);
    if (!wave || wave->format.formatTag != kWaveFormatPcm) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> copy(bytes.begin(), bytes.end());
    descramble(copy.data() + wave->dataOffset, wave->data.size());
    return copy;
}

// The walk and the formats the program always read come first; what they
// refuse goes to libsndfile whole, and keeps the walk's reason if that fails.
// `scrambled`: the name asks for descrambling; `descrambled` tells whether
// that already happened here.
SoundDecodeResult decodeWave(std::span<const std::uint8_t> bytes, bool scrambled,
                             bool& descrambled) {
    descrambled = false;
    SoundDecodeResult own = decodeWaveOwnWay(bytes);
    if (own) {
        return own;
    }
    std::optional<std::vector<std::uint8_t>> plain;
    if (scrambled) {
        plain = descrambledWidePcm(bytes);
    }
    SoundDecodeResult fallback =
        decodeWaveFileWithSndfile(plain ? std::span<const std::uint8_t>(*plain) : bytes);
    if (fallback) {
        descrambled = plain.has_value();
        return fallback;
    }
    return SoundDecodeResult::failure(own.error + " (" + fallback.error + ")");
}

// Why no frame was found, judged by what starts the data after the tags.
std::string whyNoMp3Frame(std::span<const std::uint8_t> stream, bool tagged) {
    if (isMpegLayer3FrameHeader(stream)) {
        const std::optional<MpegLayer3Format> format = mpegLayer3FormatFromHeader(stream);
        return !format ? "MP3 frame header with the reserved sample rate"
                       : "MP3 frame header with a free or reserved bitrate";
    }
    if (tagged) {
        return "no MPEG layer III frame header within " +
               std::to_string(kMpegFrameSearchBytes / 1024) + " KiB after the ID3v2 tags";
    }
    const bool frameSync = stream.size() >= 2 && stream[0] == 0xFF && stream[1] >= 0xE0;
    return frameSync ? "not an MPEG-1, MPEG-2 or MPEG-2.5 layer III frame header"
                     : "neither a RIFF WAVE nor an MP3 file";
}

SoundDecodeResult decodeMp3(std::span<const std::uint8_t> bytes) {
    const std::optional<std::size_t> start = skipId3v2Tags(bytes);
    if (!start) {
        return SoundDecodeResult::failure("an ID3v2 tag runs past the end of the file");
    }
    const std::span<const std::uint8_t> afterTags = bytes.subspan(*start);
    const std::optional<std::size_t> frame = findFirstMpegLayer3Frame(afterTags);
    if (!frame) {
        return SoundDecodeResult::failure(whyNoMp3Frame(afterTags, *start != 0));
    }
    const std::span<const std::uint8_t> stream = afterTags.subspan(*frame);
    const std::optional<MpegLayer3Format> format = mpegLayer3FormatFromHeader(stream);
    return decodeMpegAudio(stream, format->channels, format->samplesPerSecond);
}

}  // namespace

bool isScrambledSoundName(std::string_view name) {
    return !name.empty() && (name.back() == 'z' || name.back() == 'Z');
}

SoundDecodeResult decodeSoundData(std::span<const std::uint8_t> bytes, std::string_view name) {
    const bool scrambled = isScrambledSoundName(name);
    bool descrambled = false;
    SoundDecodeResult result =
        isWaveFamily(bytes) ? decodeWave(bytes, scrambled, descrambled) : decodeMp3(bytes);
    if (!result) {
        return result;
    }
    PcmSound& sound = *result.sound;
    // Every other sound is descrambled after decoding, as the PCM it plays.
    if (scrambled && !descrambled) {
        descramble(sound.bytes.data(), sound.bytes.size());
    }
    // A buffer holds whole frames; a stray byte or two at the end is dropped.
    sound.bytes.resize(sound.bytes.size() - sound.bytes.size() % sound.format.frameBytes());
    if (sound.bytes.empty()) {
        return SoundDecodeResult::failure("the sound holds no samples");
    }
    return result;
}

SoundDecodeResult decodeSoundFile(std::string_view name) {
    std::string error;
    const std::optional<std::vector<std::uint8_t>> bytes = readSoundFile(name, error);
    if (!bytes) {
        return SoundDecodeResult::failure(error);
    }
    return decodeSoundData(*bytes, name);
}

}  // namespace plimbo
