#include "sound/CompressedWaveDecoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plimbo {

namespace {

constexpr sf_count_t kFramesPerRead = 4096;

void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

void putId(std::vector<std::uint8_t>& out, const char (&id)[5]) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<std::uint8_t>(id[i]));
    }
}

// A WAVE stream assembled from a header built here and the caller's sample
// bytes, or a whole file as it stands, read through libsndfile's virtual I/O
// without copying the samples.
class AssembledWave {
  public:
    explicit AssembledWave(std::span<const std::uint8_t> wholeFile) : data_(wholeFile) {}

    AssembledWave(const std::vector<std::uint8_t>& record, std::span<const std::uint8_t> data)
        : data_(data) {
        const std::size_t recordBytes = record.size() + (record.size() & 1);
        header_.reserve(28 + recordBytes);
        putId(header_, "RIFF");
        put32(header_, static_cast<std::uint32_t>(4 + 8 + recordBytes + 8 + data.size()));
        putId(header_, "WAVE");
        putId(header_, "fmt ");
        put32(header_, static_cast<std::uint32_t>(record.size()));
        header_.insert(header_.end(), record.begin(), record.end());
        header_.resize(12 + 8 + recordBytes, 0);
        putId(header_, "data");
        put32(header_, static_cast<std::uint32_t>(data.size()));
    }

    static SF_VIRTUAL_IO& io() {
        static SF_VIRTUAL_IO table = {&AssembledWave::length, &AssembledWave::seek,
                                      &AssembledWave::read, &AssembledWave::write,
                                      &AssembledWave::tell};
        return table;
    }

  private:
    static AssembledWave& self(void* user) { return *static_cast<AssembledWave*>(user); }
    sf_count_t size() const { return static_cast<sf_count_t>(header_.size() + data_.size()); }

    static sf_count_t length(void* user) { return self(user).size(); }
    static sf_count_t tell(void* user) { return self(user).position_; }
    static sf_count_t write(const void*, sf_count_t, void*) { return 0; }

    static sf_count_t seek(sf_count_t offset, int whence, void* user) {
        AssembledWave& wave = self(user);
        sf_count_t base = 0;
        if (whence == SEEK_CUR) {
            base = wave.position_;
        } else if (whence == SEEK_END) {
            base = wave.size();
        } else if (whence != SEEK_SET) {
            return -1;
        }
        if ((offset < 0 && -offset > base) || (offset > 0 && offset > wave.size() - base)) {
            return -1;
        }
        wave.position_ = base + offset;
        return wave.position_;
    }

    static sf_count_t read(void* destination, sf_count_t count, void* user) {
        AssembledWave& wave = self(user);
        auto* out = static_cast<std::uint8_t*>(destination);
        sf_count_t done = 0;
        while (done < count && wave.position_ < wave.size()) {
            const auto position = static_cast<std::size_t>(wave.position_);
            const std::uint8_t* from;
            std::size_t available;
            if (position < wave.header_.size()) {
                from = wave.header_.data() + position;
                available = wave.header_.size() - position;
            } else {
                from = wave.data_.data() + (position - wave.header_.size());
                available = wave.data_.size() - (position - wave.header_.size());
            }
            const auto piece =
                static_cast<std::size_t>(std::min<sf_count_t>(count - done, available));
            std::memcpy(out + done, from, piece);
            done += static_cast<sf_count_t>(piece);
            wave.position_ += static_cast<sf_count_t>(piece);
        }
        return done;
    }

    std::vector<std::uint8_t> header_;
    std::span<const std::uint8_t> data_;
    sf_count_t position_ = 0;
};

struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

// Reads every frame of an open file as 16-bit PCM; `what` names the source
// in messages.
SoundDecodeResult readAllAsPcm16(SNDFILE* file, const SF_INFO& info, const std::string& what) {
    const platform::PcmFormat target{static_cast<std::uint16_t>(std::clamp(info.channels, 0, 3)),
                                     static_cast<std::uint32_t>(std::max(info.samplerate, 0)), 16};
    if (!platform::isSupportedPcmFormat(target)) {
        return SoundDecodeResult::failure(
            "unsupported decoded format: " + std::to_string(info.channels) + " channels at " +
            std::to_string(info.samplerate) + " Hz");
    }
    // Float sources louder than full scale clip instead of wrapping around.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);

    PcmSound sound;
    sound.format = target;
    std::vector<short> block(static_cast<std::size_t>(kFramesPerRead) * target.channels);
    for (;;) {
        const sf_count_t frames = sf_readf_short(file, block.data(), kFramesPerRead);
        if (frames <= 0) {
            break;
        }
        const auto samples = static_cast<std::size_t>(frames) * target.channels;
        if (samples * 2 > kMaxPcmBytes - sound.bytes.size()) {
            return SoundDecodeResult::failure("sound decodes to more than " +
                                              std::to_string(kMaxPcmBytes >> 20) + " MiB");
        }
        for (std::size_t i = 0; i < samples; ++i) {
            const auto sample = static_cast<std::uint16_t>(block[i]);
            sound.bytes.push_back(static_cast<std::uint8_t>(sample & 0xFF));
            sound.bytes.push_back(static_cast<std::uint8_t>(sample >> 8));
        }
    }
    if (sound.bytes.empty()) {
        return SoundDecodeResult::failure("no samples decoded from " + what);
    }
    return {std::move(sound), {}};
}

bool hasId(std::span<const std::uint8_t> bytes, std::size_t at, std::string_view id) {
    return at + 4 <= bytes.size() && std::memcmp(bytes.data() + at, id.data(), 4) == 0;
}

bool isChunkId(std::span<const std::uint8_t> bytes, std::size_t at) {
    return at + 4 <= bytes.size() &&
           std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                       bytes.begin() + static_cast<std::ptrdiff_t>(at + 4),
                       [](std::uint8_t c) { return c >= 0x20 && c < 0x7F; });
}

// A copy of a WAVE-family file (RIFF, RIFX, RF64) in which every top-level
// chunk but the four that make the sound is renamed "JUNK", which libsndfile
// skips; nothing, with the reason in `why`, for any other file and for one
// whose chunks do not follow each other. libsndfile 1.2 parses metadata
// chunks it does not need for the samples, and a broken LIST chunk made it
// loop forever (found by fuzzing); where the chunks do not line up it
// searches for the next name byte by byte and finds chunks this walk cannot
// see, so such files are not handed to it at all.
std::optional<std::vector<std::uint8_t>> withOnlyAudioChunks(std::span<const std::uint8_t> file,
                                                             std::string& why) {
    const bool bigEndian = hasId(file, 0, "RIFX");
    if (!(hasId(file, 0, "RIFF") || bigEndian || hasId(file, 0, "RF64")) ||
        !hasId(file, 8, "WAVE")) {
        why = "not a WAVE file";
        return std::nullopt;
    }
    std::vector<std::uint8_t> copy(file.begin(), file.end());
    std::size_t at = 12;
    while (at < copy.size()) {
        if (at + 8 > copy.size()) {
            // A pad byte or two at the end is harmless; a cut chunk name is not.
            if (std::any_of(copy.begin() + static_cast<std::ptrdiff_t>(at), copy.end(),
                            [](std::uint8_t c) { return c != 0; })) {
                why = "a chunk is cut off at the end";
                return std::nullopt;
            }
            break;
        }
        if (!isChunkId(copy, at)) {
            why = "the chunks do not follow each other at byte " + std::to_string(at);
            return std::nullopt;
        }
        const std::uint8_t* size = copy.data() + at + 4;
        const std::uint32_t bytes =
            bigEndian ? std::uint32_t{size[0]} << 24 | std::uint32_t{size[1]} << 16 |
                            std::uint32_t{size[2]} << 8 | size[3]
                      : std::uint32_t{size[3]} << 24 | std::uint32_t{size[2]} << 16 |
                            std::uint32_t{size[1]} << 8 | size[0];
        const bool data = hasId(copy, at, "data");
        if (!data && !hasId(copy, at, "fmt ") && !hasId(copy, at, "ds64") &&
            !hasId(copy, at, "fact")) {
            std::memcpy(copy.data() + at, "JUNK", 4);
        }
        const std::uint64_t end = std::uint64_t{at} + 8 + bytes;
        if (end > copy.size() || (data && bytes == 0)) {
            if (data) {
                break;  // cut short, or sized elsewhere (RF64) or not at all
            }
            why = "a chunk reaches past the end";
            return std::nullopt;
        }
        // An odd chunk is followed by a pad byte, which some writers leave out.
        at = static_cast<std::size_t>(end);
        if ((bytes & 1u) != 0 && !isChunkId(copy, at) && at + 1 < copy.size()) {
            ++at;
        }
    }
    return copy;
}

}  // namespace

SoundDecodeResult decodeCompressedWave(const WaveFormat& format,
                                       std::span<const std::uint8_t> data) {
    if (data.size() > kMaxSoundFileBytes) {
        return SoundDecodeResult::failure("compressed sample data too large");
    }
    AssembledWave wave(format.record, data);
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndfileCloser> file(
        sf_open_virtual(&AssembledWave::io(), SFM_READ, &info, &wave));
    if (!file) {
        return SoundDecodeResult::failure("wave format " + std::to_string(format.formatTag) +
                                          " cannot be decoded: " + sf_strerror(nullptr));
    }
    return readAllAsPcm16(file.get(), info, "wave format " + std::to_string(format.formatTag));
}

SoundDecodeResult decodeWaveFileWithSndfile(std::span<const std::uint8_t> file) {
    if (file.size() > kMaxSoundFileBytes) {
        return SoundDecodeResult::failure("wave file too large");
    }
    std::string why;
    const std::optional<std::vector<std::uint8_t>> audio = withOnlyAudioChunks(file, why);
    if (!audio) {
        return SoundDecodeResult::failure("libsndfile was not asked: " + why);
    }
    AssembledWave wave(*audio);
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndfileCloser> opened(
        sf_open_virtual(&AssembledWave::io(), SFM_READ, &info, &wave));
    if (!opened) {
        return SoundDecodeResult::failure(std::string("libsndfile cannot read it either: ") +
                                          sf_strerror(nullptr));
    }
    // Only the WAVE family: AIFF, FLAC or Ogg under a ".wav" name stay refused.
    const int major = info.format & SF_FORMAT_TYPEMASK;
    if (major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX && major != SF_FORMAT_RF64) {
        return SoundDecodeResult::failure("not a WAVE file");
    }
    return readAllAsPcm16(opened.get(), info, "the wave file");
}

}  // namespace plimbo
