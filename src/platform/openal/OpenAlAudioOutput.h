// The sound output on OpenAL Soft: the default playback device with one
// context, and one buffer plus one source for each sound.
#pragma once

#include <memory>

#include "platform/AudioOutput.h"

namespace plimbo::platform::openal {

class OpenAlDevice;

class OpenAlAudioOutput final : public AudioOutput {
  public:
    AudioOpenResult open() override;
    void close() override;
    bool isOpen() const override { return device_ != nullptr; }
    std::unique_ptr<AudioBuffer> createBuffer(std::span<const std::uint8_t> pcm,
                                              const PcmFormat& format) override;
    void restWhenSilent() override;
    bool resting() const override;

  private:
    std::shared_ptr<OpenAlDevice> device_;
};

}  // namespace plimbo::platform::openal
