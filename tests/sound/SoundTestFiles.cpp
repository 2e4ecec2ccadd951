/*
 * Implements the shared sound test helpers: a temporary directory removed on destruction, builders
 * for sine tones, little-endian sample bytes, PCM WAVE images, libsndfile encodings and ID3v2
 * tags, plus byte concatenation and whole-file reads. encodeWithSndfile goes through the file
 * system: it writes into its own ScratchDirectory, reads the result back with readAll, and the
 * directory is deleted when the function returns.
 */
#include "SoundTestFiles.h"

#include <sndfile.h>
#include <stdlib.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "sound/WaveFileWriter.h"

namespace plimbo::testing {

ScratchDirectory::ScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "plimbo-sound-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, so pattern holds the created name afterwards.
    // A failure throws, so no test writes to an unset path.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
    // The error_code form keeps remove_all from throwing in a destructor. A directory that cannot
    // be removed is left behind.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDirectory::write(const std::string& name,
                                    std::span<const std::uint8_t> bytes) const {
    const std::filesystem::path file = path_ / name;
    // Parent directories are created first, so a name containing slashes writes a nested file.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return file.string();
}

std::vector<std::int16_t> sineTone(int frames, int channels, double cyclesPerFrame) {
    std::vector<std::int16_t> samples;
    for (int frame = 0; frame < frames; ++frame) {
        // Peak 12000, advancing cyclesPerFrame cycles each frame. Channel 0 gets the value and
        // every other channel its negation, interleaved frame by frame.
        const double value = 12000.0 * std::sin(2.0 * M_PI * cyclesPerFrame * frame);
        for (int channel = 0; channel < channels; ++channel) {
            samples.push_back(static_cast<std::int16_t>(channel == 0 ? value : -value));
        }
    }
    return samples;
}

Bytes toLittleEndian(std::span<const std::int16_t> samples) {
    Bytes bytes;
    for (const std::int16_t sample : samples) {
        // Casting through uint16_t keeps the two's complement bits, so -1 becomes FF FF.
        bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(sample) & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(sample) >> 8));
    }
    return bytes;
}

Bytes pcmWave(const platform::PcmFormat& format, std::span<const std::uint8_t> samples) {
    // Delegates to encodePcmWave, so test files come from that writer.
    return encodePcmWave(format, samples);
}

Bytes encodeWithSndfile(int sndfileFormat, int channels, int rate,
                        std::span<const std::int16_t> samples) {
    ScratchDirectory directory;
    const std::string path = (directory.path() / "encoded").string();
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = sndfileFormat;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        // With a null handle, sf_strerror reports the error from the failed open.
        throw std::runtime_error(std::string("libsndfile cannot encode: ") + sf_strerror(nullptr));
    }
    // The frame count is the sample count divided by channels. sf_close completes the file before
    // readAll reads it.
    sf_writef_short(file, samples.data(), static_cast<sf_count_t>(samples.size()) / channels);
    sf_close(file);
    return readAll(path);
}

Bytes id3v2Tag(std::size_t payload) {
    // ID3 then version 3.0 and zero flags, followed by the payload size as four 7-bit bytes,
    // highest first; 300 gives 00 00 02 2C. The payload is all zeros.
    Bytes tag = {'I', 'D', '3', 3, 0, 0};
    for (int shift = 21; shift >= 0; shift -= 7) {
        tag.push_back(static_cast<std::uint8_t>((payload >> shift) & 0x7F));
    }
    tag.resize(tag.size() + payload, 0);
    return tag;
}

Bytes concat(std::initializer_list<std::span<const std::uint8_t>> parts) {
    Bytes out;
    // Spans let vectors and temporaries be joined in order, in one pass.
    for (const auto part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

Bytes readAll(const std::string& path) {
    // istreambuf_iterator copies every byte unformatted. A file that fails to open gives an empty
    // result.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace plimbo::testing
