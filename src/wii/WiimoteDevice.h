// The driver of one Wii Remote: finds the first remote among the HID devices,
// works out how output reports reach it, runs a read thread (and a write
// thread when reports must go through the HID output-report call), parses the
// input reports into a live state and offers the remote's commands.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>

#include "platform/WiimoteTransport.h"
#include "wii/WiimoteReports.h"
#include "wii/WiimoteState.h"
#include "wii/WiimoteTimer.h"

namespace plimbo {

// Threads: connectFirst, disconnect and destruction belong to one owner
// thread; the commands and takeSnapshot may be called from any thread, also
// from the change handler. The transport and timer must outlive the device.
class WiimoteDevice {
  public:
    using ChangeHandler = std::function<void(WiimoteDevice& device, std::uint32_t changed)>;
    static constexpr std::uint32_t kDefaultHandlerMask = 0x7FEFF;

    // Report modes the head tracker uses.
    static constexpr std::uint8_t kModeButtons = 0x30;
    static constexpr std::uint8_t kModeButtonsAccelIr = 0x33;
    static constexpr std::uint8_t kModeButtonsAccelIrExt = 0x37;

    // The driver's waits, in milliseconds of the timer.
    static constexpr std::uint32_t kProbeTimeoutMs = 500;
    static constexpr std::uint32_t kProbeStepMs = 5;
    static constexpr std::uint32_t kReadWaitMs = 500;
    static constexpr std::uint32_t kStatusIntervalMs = 1000;
    static constexpr std::uint32_t kThreadEndWaitMs = 3000;
    // Output reports waiting for the write thread beyond this are dropped, so a
    // stack that stays busy cannot make the queue grow without bound.
    static constexpr std::size_t kMaxQueuedReports = 256;

    // Who takes the state lock for takeSnapshot: the call itself, or a caller
    // that already holds it (the change handler).
    enum class SnapshotLock { Take, AlreadyHeld };

    explicit WiimoteDevice(platform::WiimoteTransport& transport,
                           WiimoteTimer& timer = WiimoteTimer::system());
    ~WiimoteDevice();
    WiimoteDevice(const WiimoteDevice&) = delete;
    WiimoteDevice& operator=(const WiimoteDevice&) = delete;

    // The snapshot the caller reads; only takeSnapshot writes it.
    WiimoteState state;

    // Called on the read thread with the state lock held, after each report
    // whose change flags meet `mask` and after a lost connection (flag 0x1
    // meets the mask's bit 0). It may call takeSnapshot(AlreadyHeld) and the
    // commands, not connectFirst or disconnect. Install it while
    // disconnected. The program installs none.
    void setChangeHandler(ChangeHandler handler, std::uint32_t mask = kDefaultHandlerMask);

    // Opens the first HID device with the remote's vendor and product id that
    // answers a status request, and prepares it (reset, accelerometer
    // calibration). False when none does.
    bool connectFirst();
    // Resets the remote (unless the connection was lost), closes it and ends
    // both threads. Nothing happens when no device is open.
    void disconnect();

    // 0 when nothing changed since the last snapshot; otherwise copies the live
    // state into `state` (keeping its dead zones) and returns the change
    // flags, which are cleared unless the caller already held the lock.
    std::uint32_t takeSnapshot(SnapshotLock lock = SnapshotLock::Take);

    // Commands. All but requestStatus do nothing unless connected.
    void setLeds(std::uint8_t bits);  // bits 0..3: LEDs 1..4
    void setRumble(bool on);
    // Also switches the infrared camera: extended mode for 0x33, basic mode
    // for 0x37, off for any other mode.
    void setReportMode(std::uint8_t mode);
    void requestStatus();
    void readMemory(std::uint32_t address, std::uint16_t length);
    // At most 16 bytes; longer data is refused.
    void writeMemory(std::uint32_t address, std::span<const std::uint8_t> data);
    void startIrCamera(IrCameraMode mode);
    void stopIrCamera();
    void muteSpeaker();
    void disableSpeaker();
    // Report mode 0x30, camera off, rumble off, LEDs off, speaker muted and
    // disabled.
    void reset();

    bool connected() const { return connected_; }
    bool connectionLost() const { return connectionLost_; }
    // Output goes through the HID output-report call on the write thread.
    bool usesHidWrites() const { return useHidWrites_; }
    std::uint8_t reportMode() const { return reportMode_; }

    // Remotes connected in this process, over all devices.
    static int connectedRemotes();

  private:
    using Report = std::array<std::uint8_t, wiimote::kReportSize>;
    enum class Closer { Owner, ReadThread };

    Report makeReport(std::uint8_t id) const;
    bool send(const Report& report);
    std::shared_ptr<platform::WiimoteConnection> currentConnection();

    bool tryConnection(std::shared_ptr<platform::WiimoteConnection> connection);
    bool waitForStatusReport();
    bool closeConnection(Closer closer);
    bool startReadThread(std::shared_ptr<platform::WiimoteConnection> connection);
    bool startWriteThread(std::shared_ptr<platform::WiimoteConnection> connection);
    void joinThreads();
    void waitForEnd(std::thread& thread, const bool& running, const char* name);
    void markEnded(bool& running);

    void readLoop(std::shared_ptr<platform::WiimoteConnection> connection);
    void writeLoop(std::shared_ptr<platform::WiimoteConnection> connection);
    void handleReport(std::span<const std::uint8_t> report);
    bool speakerStreaming();

    platform::WiimoteTransport& transport_;
    WiimoteTimer& timer_;
    ChangeHandler changeHandler_;
    std::uint32_t handlerMask_ = kDefaultHandlerMask;

    // The open device. Threads and senders take their own reference, so the
    // device is closed only after the last call on it has returned.
    std::mutex connectionMutex_;
    std::shared_ptr<platform::WiimoteConnection> connection_;
    std::atomic<bool> handleValid_{false};
    std::atomic<bool> useHidWrites_{false};
    std::atomic<bool> connected_{false};
    std::atomic<bool> connectionLost_{false};
    std::atomic<bool> rumble_{false};
    std::atomic<std::uint8_t> reportMode_{0};
    std::atomic<std::uint32_t> nextStatusTime_{0};

    // Guards liveState_ and changedFlags_. Recursive because the change
    // handler runs under it and may call the commands, which update the live
    // state too.
    std::recursive_mutex stateLock_;
    WiimoteState liveState_;
    std::uint32_t changedFlags_ = 0;

    // Guards writeQueue_ between the senders and the write thread.
    std::mutex queueLock_;
    std::condition_variable queueReady_;
    std::deque<Report> writeQueue_;

    // Serialises closing between the owner and the read thread; never held
    // while waiting for a thread.
    std::mutex lifecycleMutex_;
    bool counted_ = false;  // this remote is in connectedRemotes()

    std::thread readThread_;
    std::thread writeThread_;
    std::mutex threadsMutex_;
    std::condition_variable threadEnded_;
    bool readRunning_ = false;
    bool writeRunning_ = false;
};

}  // namespace plimbo
