#include "platform/openal/OpenAlDevice.h"

namespace plimbo::platform::openal {

OpenAlDevice::~OpenAlDevice() {
    if (alcGetCurrentContext() == context_) {
        alcMakeContextCurrent(nullptr);
    }
    alcDestroyContext(context_);
    alcCloseDevice(device_);
}

void OpenAlDevice::makeCurrent() const {
    if (alcGetCurrentContext() != context_) {
        alcMakeContextCurrent(context_);
    }
}

}  // namespace plimbo::platform::openal
