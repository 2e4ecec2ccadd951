/*
 * Owns an OpenAL device and its context, keeps the list of live sources and pauses the device when
 * none of them plays. Pausing uses the pause-device extension, whose entry points are looked up
 * once in the constructor; without both entry points the device never rests. wake must run before
 * a source starts, which OpenAlBuffer::play does.
 */
#include "platform/openal/OpenAlDevice.h"

#include <algorithm>

namespace plimbo::platform::openal {

OpenAlDevice::OpenAlDevice(ALCdevice* device, ALCcontext* context)
    : device_(device), context_(context) {
    // Both pointers stay null when the extension is missing, which turns restWhenSilent into a
    // no-op.
    if (alcIsExtensionPresent(device_, "ALC_SOFT_pause_device") == ALC_TRUE) {
        pause_ = reinterpret_cast<LPALCDEVICEPAUSESOFT>(
            alcGetProcAddress(device_, "alcDevicePauseSOFT"));
        resume_ = reinterpret_cast<LPALCDEVICERESUMESOFT>(
            alcGetProcAddress(device_, "alcDeviceResumeSOFT"));
    }
}

OpenAlDevice::~OpenAlDevice() {
    // A context that is still current is released before it is destroyed.
    if (alcGetCurrentContext() == context_) {
        alcMakeContextCurrent(nullptr);
    }
    alcDestroyContext(context_);
    alcCloseDevice(device_);
}

void OpenAlDevice::makeCurrent() const {
    // Skips the switch when ours is already current.
    if (alcGetCurrentContext() != context_) {
        alcMakeContextCurrent(context_);
    }
}

void OpenAlDevice::addSource(ALuint source) {
    sources_.push_back(source);
}

void OpenAlDevice::removeSource(ALuint source) {
    // Removes every copy of the id; an unknown id changes nothing.
    std::erase(sources_, source);
}

void OpenAlDevice::restWhenSilent() {
    if (resting_ || pause_ == nullptr || resume_ == nullptr) {
        return;
    }
    makeCurrent();
    // Any one playing source keeps the device awake; with no sources it rests.
    const bool playing = std::any_of(sources_.begin(), sources_.end(), [](ALuint source) {
        ALint state = AL_INITIAL;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    });
    if (!playing) {
        pause_(device_);
        resting_ = true;
    }
}

void OpenAlDevice::wake() {
    // resting_ is only set when resume_ was found, so the call here has a target.
    if (resting_) {
        resume_(device_);
        resting_ = false;
    }
}

}  // namespace plimbo::platform::openal
