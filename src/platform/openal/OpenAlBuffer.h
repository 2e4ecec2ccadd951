// One sound on the OpenAL device: an AL buffer with the samples and the one
// non-positional source that plays it. Both are deleted with the object.
#pragma once

#include <AL/al.h>

#include <memory>

#include "platform/AudioOutput.h"
#include "platform/openal/OpenAlDevice.h"

namespace plimbo::platform::openal {

class OpenAlBuffer final : public AudioBuffer {
  public:
    // Null when OpenAL refuses the buffer or the source.
    static std::unique_ptr<OpenAlBuffer> create(std::shared_ptr<OpenAlDevice> device,
                                                std::span<const std::uint8_t> pcm,
                                                const PcmFormat& format);
    ~OpenAlBuffer() override;
    OpenAlBuffer(const OpenAlBuffer&) = delete;
    OpenAlBuffer& operator=(const OpenAlBuffer&) = delete;

    void play() override;
    void stop() override;
    void rewind() override;
    bool isPlaying() const override;

  private:
    OpenAlBuffer(std::shared_ptr<OpenAlDevice> device, ALuint buffer, ALuint source)
        : device_(std::move(device)), buffer_(buffer), source_(source) {}
    ALint state() const;

    std::shared_ptr<OpenAlDevice> device_;
    ALuint buffer_;
    ALuint source_;
};

}  // namespace plimbo::platform::openal
