/*
 * Turns one block of PCM into an AL buffer and a single non-looping source placed at the listener,
 * registering the source with the shared device. Every AL call first makes the device's context
 * current, and AL's error flag is cleared before creation so later checks see only these calls.
 * stop pauses the source, so play resumes where it stopped, and play wakes a resting device before
 * starting.
 */
#include "platform/openal/OpenAlBuffer.h"

#include <bit>
#include <vector>

namespace plimbo::platform::openal {

namespace {

ALenum alFormat(const PcmFormat& format) {
    // Only 8 bits are tested: every other supported depth takes the 16-bit format.
    if (format.channels == 1) {
        return format.bitsPerSample == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    }
    return format.bitsPerSample == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

}  // namespace

std::unique_ptr<OpenAlBuffer> OpenAlBuffer::create(std::shared_ptr<OpenAlDevice> device,
                                                   std::span<const std::uint8_t> pcm,
                                                   const PcmFormat& format) {
    // Empty data, a trailing partial frame, or more bytes than an ALsizei holds are refused before
    // any AL call.
    if (!isSupportedPcmFormat(format) || pcm.empty() || pcm.size() % format.frameBytes() != 0 ||
        pcm.size() > static_cast<std::size_t>(INT32_MAX)) {
        return nullptr;
    }
    device->makeCurrent();
    // Drops any error left by earlier AL calls.
    alGetError();
    // The samples are little-endian; AL wants 16-bit samples in host order.
    std::vector<std::uint8_t> swapped;
    if constexpr (std::endian::native == std::endian::big) {
        if (format.bitsPerSample == 16) {
            swapped.assign(pcm.begin(), pcm.end());
            // Swaps each byte pair: little-endian bytes 0x34 0x12 become 0x12 0x34 on a big-endian
            // host.
            for (std::size_t i = 0; i + 1 < swapped.size(); i += 2) {
                std::swap(swapped[i], swapped[i + 1]);
            }
            pcm = swapped;
        }
    }
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) {
        return nullptr;
    }
    alBufferData(buffer, alFormat(format), pcm.data(), static_cast<ALsizei>(pcm.size()),
                 static_cast<ALsizei>(format.samplesPerSecond));
    ALuint source = 0;
    // Checks alBufferData; the source is made only when the samples were accepted.
    if (alGetError() == AL_NO_ERROR) {
        alGenSources(1, &source);
    }
    if (alGetError() != AL_NO_ERROR || source == 0) {
        // The buffer is deleted here, since no object owns it yet.
        alDeleteBuffers(1, &buffer);
        return nullptr;
    }
    // A plain stereo or mono sound at the listener, played once.
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(source, AL_LOOPING, AL_FALSE);
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteSources(1, &source);
        alDeleteBuffers(1, &buffer);
        return nullptr;
    }
    // The device counts this source when deciding whether it may rest.
    device->addSource(source);
    return std::unique_ptr<OpenAlBuffer>(new OpenAlBuffer(std::move(device), buffer, source));
}

OpenAlBuffer::~OpenAlBuffer() {
    // Another device's context may be current, so ours is made current before any deletion.
    device_->makeCurrent();
    device_->removeSource(source_);
    alSourceStop(source_);
    alDeleteSources(1, &source_);
    alDeleteBuffers(1, &buffer_);
}

ALint OpenAlBuffer::state() const {
    device_->makeCurrent();
    // Stays AL_INITIAL if the query fails.
    ALint value = AL_INITIAL;
    alGetSourcei(source_, AL_SOURCE_STATE, &value);
    return value;
}

void OpenAlBuffer::play() {
    // alSourcePlay restarts a playing source; the contract is to carry on.
    if (state() != AL_PLAYING) {
        device_->wake();
        alSourcePlay(source_);
    }
}

void OpenAlBuffer::stop() {
    if (state() == AL_PLAYING) {
        // Paused rather than stopped, so the next play carries on from here.
        alSourcePause(source_);
    }
}

void OpenAlBuffer::rewind() {
    if (state() == AL_PLAYING) {
        // While playing, jumping to sample 0 keeps it playing; when not playing, alSourceRewind
        // returns the source to its initial state.
        alSourcei(source_, AL_SAMPLE_OFFSET, 0);
    } else {
        alSourceRewind(source_);
    }
}

bool OpenAlBuffer::isPlaying() const {
    return state() == AL_PLAYING;
}

}  // namespace plimbo::platform::openal
