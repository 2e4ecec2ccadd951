// Sound output: the default audio device and one-shot buffers of PCM samples
// on it. The core decodes every sound to PCM itself and hands the samples over
// once; afterwards a buffer is only played, stopped and rewound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace plimbo::platform {

// Interleaved little-endian PCM: 8-bit unsigned or 16-bit signed samples.
struct PcmFormat {
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSecond = 0;
    std::uint16_t bitsPerSample = 0;

    std::size_t frameBytes() const {
        return static_cast<std::size_t>(channels) * (bitsPerSample / 8u);
    }
    friend bool operator==(const PcmFormat&, const PcmFormat&) = default;
};

// The formats every backend accepts: 1 or 2 channels, 8 or 16 bits and a rate
// in the range a mixer handles (100 Hz to 200 kHz).
constexpr std::uint32_t kMinSampleRate = 100;
constexpr std::uint32_t kMaxSampleRate = 200000;
inline bool isSupportedPcmFormat(const PcmFormat& format) {
    return (format.channels == 1 || format.channels == 2) &&
           (format.bitsPerSample == 8 || format.bitsPerSample == 16) &&
           format.samplesPerSecond >= kMinSampleRate && format.samplesPerSecond <= kMaxSampleRate;
}

// One sound held by the output device. Destroying it releases it (stopping it
// first); it may outlive the AudioOutput that made it.
class AudioBuffer {
  public:
    virtual ~AudioBuffer() = default;
    // Plays once (no looping) from the current position; a buffer that played
    // to its end starts again from 0. No effect while it is playing.
    virtual void play() = 0;
    // Stops at the current position; play() carries on from there.
    virtual void stop() = 0;
    // Moves the position to 0 without changing whether it plays.
    virtual void rewind() = 0;
    virtual bool isPlaying() const = 0;
};

enum class AudioOpenResult {
    Opened,
    NoDevice,     // no output device: the program runs silently
    SetupFailed,  // a device exists but could not be made ready for mixing
};

class AudioOutput {
  public:
    virtual ~AudioOutput() = default;
    // Opens the default output device. Only after Opened can buffers be made.
    virtual AudioOpenResult open() = 0;
    // Gives up the device; buffers still alive keep working until released.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Copies `pcm` into a new buffer. Null when the device is not open, the
    // format is not supported, or `pcm` is empty or not whole frames.
    virtual std::unique_ptr<AudioBuffer> createBuffer(std::span<const std::uint8_t> pcm,
                                                      const PcmFormat& format) = 0;
    // An open device mixes all the time, silence included, which costs
    // processor time and keeps the sound server busy. Called now and then:
    // while none of the buffers plays the device rests, and the next play()
    // wakes it. Outputs that cannot rest ignore it.
    virtual void restWhenSilent() {}
    // Whether the device rests now.
    virtual bool resting() const { return false; }
};

}  // namespace plimbo::platform
