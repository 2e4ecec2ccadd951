// The OpenAL device and its one context, shared by the output and every
// buffer made on it, so that buffers may outlive the output and the device
// closes only after the last of them is gone.
#pragma once

#include <AL/alc.h>

#include <memory>

namespace plimbo::platform::openal {

class OpenAlDevice {
  public:
    OpenAlDevice(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {}
    OpenAlDevice(const OpenAlDevice&) = delete;
    OpenAlDevice& operator=(const OpenAlDevice&) = delete;
    ~OpenAlDevice();

    // Every AL call works on the current context; make ours current first.
    void makeCurrent() const;

  private:
    ALCdevice* device_;
    ALCcontext* context_;
};

}  // namespace plimbo::platform::openal
