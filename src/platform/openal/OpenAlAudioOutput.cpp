/*
 * Opens the default OpenAL playback device with one context and hands out sound buffers made on
 * it. The device lives in a shared OpenAlDevice that each buffer also holds, so close drops only
 * the output's reference and any remaining buffers keep the device open.
 */
#include "platform/openal/OpenAlAudioOutput.h"

#include "platform/openal/OpenAlBuffer.h"
#include "platform/openal/OpenAlDevice.h"

namespace plimbo::platform::openal {

AudioOpenResult OpenAlAudioOutput::open() {
    // Opening twice is harmless: the device already held is kept.
    if (device_) {
        return AudioOpenResult::Opened;
    }
    ALCdevice* device = alcOpenDevice(nullptr);
    if (device == nullptr) {
        return AudioOpenResult::NoDevice;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (context == nullptr) {
        // No OpenAlDevice exists yet to close the device, so it is closed here.
        alcCloseDevice(device);
        return AudioOpenResult::SetupFailed;
    }
    auto shared = std::make_shared<OpenAlDevice>(device, context);
    if (alcMakeContextCurrent(context) != ALC_TRUE) {
        return AudioOpenResult::SetupFailed;  // `shared` closes the device
    }
    device_ = std::move(shared);
    return AudioOpenResult::Opened;
}

void OpenAlAudioOutput::close() {
    // Buffers still alive keep the device and context open until they are destroyed.
    device_.reset();
}

std::unique_ptr<AudioBuffer> OpenAlAudioOutput::createBuffer(std::span<const std::uint8_t> pcm,
                                                             const PcmFormat& format) {
    if (!device_) {
        // Null while closed, the same result as a refused buffer.
        return nullptr;
    }
    return OpenAlBuffer::create(device_, pcm, format);
}

void OpenAlAudioOutput::restWhenSilent() {
    if (device_) {
        device_->restWhenSilent();
    }
}

bool OpenAlAudioOutput::resting() const {
    // A closed output reports false.
    return device_ && device_->resting();
}

}  // namespace plimbo::platform::openal
