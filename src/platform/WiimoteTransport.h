// The HID layer as the Wii Remote driver sees it: the list of HID devices,
// opening one device node, and raw report input and output on it. The hidapi
// backend implements it on Linux hidraw nodes; tests plug in a simulated remote.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace plimbo::platform {

struct HidDeviceInfo {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::string path;  // what open() takes, e.g. "/dev/hidraw3"
};

enum class HidStatus {
    Ok,
    Timeout,           // read: no report arrived in time
    Busy,              // the stack cannot take the report now; the same report may be retried
    NotSupported,      // the stack cannot send reports this way at all
    PermissionDenied,  // open: the user may not access the device node
    NotFound,          // open: the node does not exist (any more)
    Failed,            // any other error; usually the device has gone
};

struct HidResult {
    HidStatus status = HidStatus::Ok;
    std::size_t bytes = 0;  // read: length of the report placed in the buffer
    int systemError = 0;    // the operating system's error number, 0 when there is none
};

// One open device. read() is called by one thread at a time; write() and
// sendOutputReport() may be called from any thread, also while a read() waits.
// The object is destroyed only after every call on it has returned.
class WiimoteConnection {
  public:
    virtual ~WiimoteConnection() = default;
    // Waits at most timeoutMs for one input report and copies it, report id
    // first, into buffer (a longer report is cut to the buffer's size).
    virtual HidResult read(std::span<std::uint8_t> buffer, std::uint32_t timeoutMs) = 0;
    // Sends an output report (report id first) the direct way, as a write to
    // the device node.
    virtual HidResult write(std::span<const std::uint8_t> report) = 0;
    // Sends an output report through the HID stack's set-output-report
    // request, for stacks on which direct writes do not reach the device.
    virtual HidResult sendOutputReport(std::span<const std::uint8_t> report) = 0;
};

// Enumeration and opening happen on one thread (the driver's caller).
class WiimoteTransport {
  public:
    virtual ~WiimoteTransport() = default;
    // Every HID device present, in a stable order; nullopt when the list
    // cannot be had at all.
    virtual std::optional<std::vector<HidDeviceInfo>> enumerate() = 0;
    // Whether sendOutputReport() exists on this system at all.
    virtual bool supportsOutputReports() const = 0;
    // Opens the device for reading and writing; on failure returns null and
    // says why in `error`.
    virtual std::unique_ptr<WiimoteConnection> open(const std::string& path, HidResult& error) = 0;
};

}  // namespace plimbo::platform
