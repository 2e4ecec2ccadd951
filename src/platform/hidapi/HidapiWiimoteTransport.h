// The Wii Remote's HID transport on Linux hidraw nodes: hidapi lists the
// devices and reads the input reports; output reports are written to the
// node, or sent with the kernel's set-output-report request when asked to.
#pragma once

#include <string>

#include "platform/WiimoteTransport.h"

namespace plimbo::platform {

class HidapiWiimoteTransport final : public WiimoteTransport {
  public:
    HidapiWiimoteTransport();
    ~HidapiWiimoteTransport() override;
    HidapiWiimoteTransport(const HidapiWiimoteTransport&) = delete;
    HidapiWiimoteTransport& operator=(const HidapiWiimoteTransport&) = delete;

    // Every hidraw device; an empty list when there is none or udev cannot
    // be asked.
    std::optional<std::vector<HidDeviceInfo>> enumerate() override;
    // True when built with the kernel's HIDIOCSOUTPUT request (Linux 5.11);
    // an older running kernel refuses it, which reads as NotSupported.
    bool supportsOutputReports() const override;
    // A node the user may not open gets one line on the standard error
    // stream saying how to grant access (wiimoteAccessHint).
    std::unique_ptr<WiimoteConnection> open(const std::string& path, HidResult& error) override;
};

// The line written when the remote's node cannot be opened for lack of rights.
std::string wiimoteAccessHint(const std::string& path);

// How an errno value from opening, writing or the output-report request reads.
HidStatus hidStatusFromErrno(int error);

}  // namespace plimbo::platform
