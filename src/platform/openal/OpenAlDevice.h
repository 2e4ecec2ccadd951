// The OpenAL device and its one context, shared by the output and every
// buffer made on it, so that buffers may outlive the output and the device
// closes only after the last of them is gone.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <memory>
#include <vector>

namespace plimbo::platform::openal {

class OpenAlDevice {
  public:
    OpenAlDevice(ALCdevice* device, ALCcontext* context);
    OpenAlDevice(const OpenAlDevice&) = delete;
    OpenAlDevice& operator=(const OpenAlDevice&) = delete;
    ~OpenAlDevice();

    // Every AL call works on the current context; make ours current first.
    void makeCurrent() const;

    // The sources of the buffers made on the device, which decide whether
    // it may rest.
    void addSource(ALuint source);
    void removeSource(ALuint source);

    // A device mixes (and wakes the sound server) all the time, silence
    // included. While none of its sources plays it may rest; a source about
    // to play wakes it first. Without the pause extension it never rests.
    void restWhenSilent();
    void wake();
    bool resting() const { return resting_; }

  private:
    ALCdevice* device_;
    ALCcontext* context_;
    LPALCDEVICEPAUSESOFT pause_ = nullptr;
    LPALCDEVICERESUMESOFT resume_ = nullptr;
    bool resting_ = false;
    std::vector<ALuint> sources_;
};

}  // namespace plimbo::platform::openal
