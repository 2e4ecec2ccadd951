#include "sound/CompressedWaveDecoder.h"

#include "sound/RiffBytes.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plimbo {

namespace {

constexpr sf_count_t kFramesPerRead = 4096;
// The furthest a seek may reach: past any file, short of overflowing.
constexpr sf_count_t kMaxPosition = sf_count_t{1} << 62;

using riff::put32;
using riff::put32BigEndian;
using riff::putId;

// A WAVE stream assembled from a header built here and the caller's sample
// bytes, read through libsndfile's virtual I/O without copying the samples.
// libsndfile sees only this header, never a file's own chunks: its parser
// looped forever on broken metadata chunks (found by fuzzing).
class AssembledWave {
  public:
    // `bigEndian`: a RIFX header, whose record and samples are big-endian.
    AssembledWave(std::span<const std::uint8_t> record, std::span<const std::uint8_t> data,
                  bool bigEndian = false)
        : data_(data) {
        const auto put = [&](std::uint32_t value) {
            bigEndian ? put32BigEndian(header_, value) : put32(header_, value);
        };
        const std::size_t recordBytes = record.size() + (record.size() & 1);
        header_.reserve(28 + recordBytes);
        putId(header_, bigEndian ? "RIFX" : "RIFF");
        put(static_cast<std::uint32_t>(4 + 8 + recordBytes + 8 + data.size()));
        putId(header_, "WAVE");
        putId(header_, "fmt ");
        put(static_cast<std::uint32_t>(record.size()));
        header_.insert(header_.end(), record.begin(), record.end());
        header_.resize(12 + 8 + recordBytes, 0);
        putId(header_, "data");
        put(static_cast<std::uint32_t>(data.size()));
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
        // As in a file: before the start is an error, past the end is not
        // (reads there give nothing). libsndfile seeks past an odd data
        // chunk's missing pad byte at the end, and looped when refused.
        if (offset < 0 ? -offset > base : offset > kMaxPosition - base) {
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

bool hasId(std::span<const std::uint8_t> bytes, std::size_t at, const char (&id)[5]) {
    return at + 4 <= bytes.size() && riff::hasId(bytes.data() + at, id);
}

bool isChunkId(std::span<const std::uint8_t> bytes, std::size_t at) {
    return at + 4 <= bytes.size() &&
           std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                       bytes.begin() + static_cast<std::ptrdiff_t>(at + 4),
                       [](std::uint8_t c) { return c >= 0x20 && c < 0x7F; });
}

// Where a WAVE-family file (RIFF, RIFX, RF64) keeps its format record and
// its samples.
struct SoundChunks {
    bool bigEndian = false;
    std::span<const std::uint8_t> record;
    std::span<const std::uint8_t> samples;
};

std::uint32_t read32(std::span<const std::uint8_t> bytes, std::size_t at, bool bigEndian) {
    return bigEndian ? riff::read32BigEndian(bytes.data() + at) : riff::read32(bytes.data() + at);
}

// Walks the chunks: they must follow each other (a pad byte after an odd
// chunk may be missing), "fmt " must lie within the file, and "data" may be
// cut short or, in RF64, sized by "ds64". Nothing, with the reason in
// `why`, when the walk finds no format or no samples.
std::optional<SoundChunks> locateSoundChunks(std::span<const std::uint8_t> file, std::string& why) {
    SoundChunks found;
    found.bigEndian = hasId(file, 0, "RIFX");
    const bool rf64 = hasId(file, 0, "RF64");
    if (!(hasId(file, 0, "RIFF") || found.bigEndian || rf64) || !hasId(file, 8, "WAVE")) {
        why = "not a WAVE file";
        return std::nullopt;
    }
    std::uint64_t rf64DataSize = 0;
    bool haveRecord = false;
    bool haveSamples = false;
    std::size_t at = 12;
    while (at + 8 <= file.size() && !(haveRecord && haveSamples)) {
        if (!isChunkId(file, at)) {
            why = "the chunks do not follow each other at byte " + std::to_string(at);
            return std::nullopt;
        }
        const std::uint32_t bytes = read32(file, at + 4, found.bigEndian);
        const std::size_t start = at + 8;
        const std::size_t left = file.size() - start;
        if (hasId(file, at, "data")) {
            std::uint64_t size = bytes;
            if (rf64 && bytes == 0xFFFFFFFFu) {
                size = rf64DataSize;
            }
            found.samples =
                file.subspan(start, static_cast<std::size_t>(std::min<std::uint64_t>(size, left)));
            haveSamples = true;
        } else if (bytes > left) {
            why = "a chunk reaches past the end";
            return std::nullopt;
        } else if (hasId(file, at, "fmt ") && !haveRecord) {
            found.record = file.subspan(start, bytes);
            haveRecord = true;
        } else if (hasId(file, at, "ds64") && bytes >= 16) {
            rf64DataSize = std::uint64_t{read32(file, start + 8, false)} |
                           std::uint64_t{read32(file, start + 12, false)} << 32;
        }
        if (bytes > left) {
            break;  // samples to the end
        }
        at = start + bytes;
        if ((bytes & 1u) != 0 && !isChunkId(file, at) && at + 1 < file.size()) {
            ++at;  // the pad byte after an odd chunk, which some writers leave out
        }
    }
    if (!haveRecord || !haveSamples) {
        why = haveRecord ? "no data chunk" : "no fmt chunk";
        return std::nullopt;
    }
    return found;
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
    const std::optional<SoundChunks> chunks = locateSoundChunks(file, why);
    if (!chunks) {
        return SoundDecodeResult::failure("libsndfile was not asked: " + why);
    }
    // The format record and the samples under a header of our own: the
    // file's other chunks never reach libsndfile.
    AssembledWave wave(chunks->record, chunks->samples, chunks->bigEndian);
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
