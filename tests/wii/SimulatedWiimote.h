// A Wii Remote behind the HID transport interface, for driver tests with real
// threads: it answers status requests and memory reads as the device does,
// records every output report with the path and thread it came by, and lets
// a test push input reports, fail one write path or break the connection.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/WiimoteTransport.h"
#include "wii/WiimoteState.h"

namespace plimbo::testing {

using Bytes = std::vector<std::uint8_t>;

// The scrambling the remote applies to extension bytes (the inverse of
// wiimote::unscrambleExtensionByte).
std::uint8_t scrambleExtensionByte(std::uint8_t value);

class SimulatedWiimote final : public platform::WiimoteTransport {
  public:
    enum class Path { Direct, OutputReport };
    struct Sent {
        Bytes bytes;
        Path path;
        std::thread::id thread;
    };

    static constexpr const char* kRemotePath = "/dev/hidraw-remote";

    // ---- set-up, before connecting ----
    std::vector<platform::HidDeviceInfo> devices{{0x057E, 0x0306, kRemotePath}};
    bool enumerationWorks = true;
    // Paths that fail to open, with the error they give.
    std::map<std::string, platform::HidResult> openFailures;
    bool directWritesWork = true;
    bool outputReportsSupported = true;
    bool outputReportsWork = true;
    // The first this many output reports answer Busy.
    int busyOutputReports = 0;
    // Answered by memory reads; extension registers in plain (unscrambled) form.
    std::array<std::uint8_t, 7> accelCalibration{0x80, 0x80, 0x80, 0x00, 0x9A, 0x9A, 0x9A};
    std::uint16_t extensionId = 0xFEFE;
    std::array<std::uint8_t, 16> extensionCalibration{};
    std::uint8_t battery = 0xC0;

    // ---- during a test ----
    // Queues an input report for the driver's read thread.
    void push(Bytes report);
    // Plugs an extension in or out and sends the status report the remote
    // sends by itself then.
    void setExtension(bool plugged);
    // Every read and write fails from now on, as when the remote switches off.
    void breakConnection();

    std::vector<Sent> sent() const;
    // Reports with this id sent so far.
    std::size_t sentCount(std::uint8_t id) const;
    // Waits (real time) until `condition` holds for the sent reports.
    bool waitForSent(const std::function<bool(const std::vector<Sent>&)>& condition,
                     std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    std::vector<std::string> openedPaths() const;
    int openConnections() const;
    std::uint8_t leds() const;
    // Reads the driver has started so far: once two more have started, it
    // has been round its read loop at least once in between.
    std::size_t readsStarted() const;

    // ---- the transport ----
    std::optional<std::vector<platform::HidDeviceInfo>> enumerate() override;
    bool supportsOutputReports() const override { return outputReportsSupported; }
    std::unique_ptr<platform::WiimoteConnection> open(const std::string& path,
                                                      platform::HidResult& error) override;

  private:
    friend class SimulatedConnection;
    platform::HidResult read(std::span<std::uint8_t> buffer, std::uint32_t timeoutMs);
    platform::HidResult receive(bool isRemote, std::span<const std::uint8_t> report, Path path);
    void answerLocked(std::span<const std::uint8_t> report);
    void pushLocked(Bytes report);
    Bytes statusReportLocked() const;
    void closed();

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::deque<Bytes> input_;
    std::vector<Sent> sent_;
    std::vector<std::string> opened_;
    bool broken_ = false;
    bool extensionPlugged_ = false;
    int openConnections_ = 0;
    std::uint8_t leds_ = 0;
    std::size_t readsStarted_ = 0;
};

}  // namespace plimbo::testing
