// Sound files made by the tests themselves: PCM tones, compressed WAV and MP3
// encoded with libsndfile, ID3v2 tags, and a scratch directory to put them in.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/AudioOutput.h"

namespace plimbo::testing {

using Bytes = std::vector<std::uint8_t>;

// A directory under the system's temporary directory, removed with the object.
class ScratchDirectory {
  public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes `bytes` to `name` inside the directory and returns its full path.
    std::string write(const std::string& name, std::span<const std::uint8_t> bytes) const;

  private:
    std::filesystem::path path_;
};

// 16-bit signed samples of a sine tone, interleaved when stereo.
std::vector<std::int16_t> sineTone(int frames, int channels, double cyclesPerFrame = 0.01);
Bytes toLittleEndian(std::span<const std::int16_t> samples);

// A PCM WAVE file of `samples` in `format`.
Bytes pcmWave(const platform::PcmFormat& format, std::span<const std::uint8_t> samples);

// A WAV or MP3 file encoded by libsndfile from 16-bit samples. `sndfileFormat`
// is a full SF_FORMAT_* value, e.g. SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM.
Bytes encodeWithSndfile(int sndfileFormat, int channels, int rate,
                        std::span<const std::int16_t> samples);

// An ID3v2.3 tag with `payload` zero bytes of content.
Bytes id3v2Tag(std::size_t payload);

Bytes concat(std::initializer_list<std::span<const std::uint8_t>> parts);
Bytes readAll(const std::string& path);

}  // namespace plimbo::testing
