// One open Wii Remote hidraw node. hidapi's handle keeps a single error text
// that both hid_read_timeout and hid_write rewrite, so it must not be used by
// two threads at once: the reading thread owns it, and output goes through a
// second descriptor of the same node, which any thread may use.
#pragma once

#include "platform/WiimoteTransport.h"

struct hid_device_;

namespace plimbo::platform {

class HidapiWiimoteConnection final : public WiimoteConnection {
  public:
    // Takes ownership of both.
    HidapiWiimoteConnection(hid_device_* reader, int writeDescriptor);
    ~HidapiWiimoteConnection() override;
    HidapiWiimoteConnection(const HidapiWiimoteConnection&) = delete;
    HidapiWiimoteConnection& operator=(const HidapiWiimoteConnection&) = delete;

    HidResult read(std::span<std::uint8_t> buffer, std::uint32_t timeoutMs) override;
    HidResult write(std::span<const std::uint8_t> report) override;
    HidResult sendOutputReport(std::span<const std::uint8_t> report) override;

  private:
    hid_device_* reader_;
    int writeDescriptor_;
};

}  // namespace plimbo::platform
