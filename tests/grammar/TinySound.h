// Sound stand-ins for load tests: a PCM WAVE file of a few samples and an
// audio output that keeps every buffer it is asked for.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/AudioOutput.h"

namespace plimbo::testing {

// A mono 8 kHz 16-bit WAVE file holding `samples` samples of value `level`.
inline std::string tinyWave(std::int16_t level, std::size_t samples = 4) {
    const auto le32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                           static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
    };
    const auto le16 = [](std::uint16_t v) {
        return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    };
    std::string data;
    for (std::size_t i = 0; i < samples; ++i) {
        data += le16(static_cast<std::uint16_t>(level));
    }
    const std::string format = le16(1) + le16(1) + le32(8000) + le32(16000) + le16(2) + le16(16);
    const std::string body = "WAVEfmt " + le32(16) + format + "data" +
                             le32(static_cast<std::uint32_t>(data.size())) + data;
    return "RIFF" + le32(static_cast<std::uint32_t>(body.size())) + body;
}

class RecordingAudioOutput final : public platform::AudioOutput {
  public:
    struct Buffer final : platform::AudioBuffer {
        explicit Buffer(std::vector<std::uint8_t> pcm) : samples(std::move(pcm)) {}
        void play() override {}
        void stop() override {}
        void rewind() override {}
        bool isPlaying() const override { return false; }
        std::vector<std::uint8_t> samples;
    };

    platform::AudioOpenResult open() override {
        open_ = true;
        return platform::AudioOpenResult::Opened;
    }
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }
    std::unique_ptr<platform::AudioBuffer> createBuffer(std::span<const std::uint8_t> pcm,
                                                        const platform::PcmFormat&) override {
        ++created;
        return std::make_unique<Buffer>(std::vector<std::uint8_t>(pcm.begin(), pcm.end()));
    }

    int created = 0;

  private:
    bool open_ = true;
};

// The samples held by a sound slot, or nothing when it is empty.
inline std::vector<std::uint8_t> slotSamples(const std::unique_ptr<platform::AudioBuffer>& slot) {
    const auto* buffer = dynamic_cast<const RecordingAudioOutput::Buffer*>(slot.get());
    return buffer != nullptr ? buffer->samples : std::vector<std::uint8_t>{};
}

}  // namespace plimbo::testing
