/*
 * Drives one Wii Remote over a HID transport. Connecting probes each matching device with a status
 * request, first by direct writes and then by output reports queued for a write thread. A read
 * thread parses input reports into liveState_ under stateLock_, raises change flags, calls the
 * change handler and sends the follow-ups each report asks for. takeSnapshot copies liveState_
 * into the public state for the owner. Closing goes through closeConnection, which only the first
 * closer completes. Only the owner joins the threads.
 */
#include "wii/WiimoteDevice.h"

#include <algorithm>
#include <chrono>
#include <system_error>

#include "wii/InputReportParser.h"
#include "wii/WiimoteLog.h"

namespace plimbo {
namespace {

using namespace wiimote;

// gDevices counts live objects so that only the first one logs the transport's write support.
// gConnectedRemotes counts connections that are marked counted_.
std::atomic<int> gDevices{0};
std::atomic<int> gConnectedRemotes{0};
// The device whose read or write thread this is, if any.
thread_local const WiimoteDevice* tDriverThreadOf = nullptr;

// Pauses in milliseconds: after a report-mode change, between the camera's control write and its
// sensitivity writes, at the end of a reset, and before retrying a busy or failed HID write.
constexpr std::uint32_t kReportModeSleepMs = 5;
constexpr std::uint32_t kIrSetupSleepMs = 25;
constexpr std::uint32_t kResetSleepMs = 100;
constexpr std::uint32_t kBusyRetryMs = 1;
// The write thread is woken for every queued report; this only bounds a wait
// that a missed wake-up could otherwise make long.
constexpr auto kWriteIdleWait = std::chrono::milliseconds(100);

// Written unchanged by startIrCamera. Each block fits within one memory write's byte limit.
constexpr std::uint8_t kIrSensitivity1[9] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x90, 0x00, 0xC0};
constexpr std::uint8_t kIrSensitivity2[2] = {0x40, 0x00};

// Wrap-safe comparison. For example, with now = 5 and deadline = 0xFFFFFFF0, now - deadline is 21,
// so the deadline counts as reached. This holds while the two values are within 2^31 ms of each
// other.
bool reached(std::uint32_t now, std::uint32_t deadline) {
    return static_cast<std::int32_t>(now - deadline) >= 0;
}

}  // namespace

WiimoteDevice::WiimoteDevice(platform::WiimoteTransport& transport, WiimoteTimer& timer)
    : transport_(transport), timer_(timer) {
    // fetch_add returns the previous count, so only the device that raises it from 0 logs.
    if (gDevices.fetch_add(1) == 0) {
        wiimoteLog(transport_.supportsOutputReports()
                       ? "WiiRemote : OS supports HID writes.\n"
                       : "WiiRemote : OS doesn't support HID writes.\n");
    }
}

WiimoteDevice::~WiimoteDevice() {
    // Both threads must be joined before the members they use are destroyed. A std::thread that is
    // still joinable at destruction terminates the program.
    disconnect();
    joinThreads();
    gDevices.fetch_sub(1);
}

int WiimoteDevice::connectedRemotes() {
    return gConnectedRemotes.load();
}

void WiimoteDevice::setChangeHandler(ChangeHandler handler, std::uint32_t mask) {
    // The handler is stored under stateLock_ because handleReport and readLoop call it on the read
    // thread while holding that lock.
    std::lock_guard lock(stateLock_);
    changeHandler_ = std::move(handler);
    handlerMask_ = mask;
}

// ---- connecting -----------------------------------------------------------

bool WiimoteDevice::connectFirst() {
    // Closes any open connection, then tries every HID device with the remote's vendor and product
    // ids in enumeration order. It stops at the first one that answers a status report. Devices
    // that fail to open are skipped.
    wiimoteLog("WiiRemote : Connecting first available Wiimote:\n");
    if (handleValid_) {
        disconnect();
    }
    // When the read thread closed a lost connection itself, handleValid_ is already false and
    // disconnect is skipped, but its threads are still joinable.
    joinThreads();  // those of a connection that was lost

    const std::optional<std::vector<platform::HidDeviceInfo>> devices = transport_.enumerate();
    if (!devices) {
        wiimoteLog("WiiRemote : * couldn't get device info *\n");
        return false;
    }
    unsigned wiimotes = 0;
    bool connectedNow = false;
    for (const platform::HidDeviceInfo& info : *devices) {
        if (info.vendorId != kVendorId || info.productId != kProductId) {
            continue;
        }
        ++wiimotes;
        wiimoteLog("WiiRemote : .. opening Wiimote %u:\n", wiimotes);
        platform::HidResult error;
        // The unique_ptr converts to the shared_ptr that tryConnection takes. The device and each
        // thread then hold their own reference.
        std::unique_ptr<platform::WiimoteConnection> opened = transport_.open(info.path, error);
        if (!opened) {
            wiimoteLog("WiiRemote : .... failed with err %x\n",
                       static_cast<unsigned>(error.systemError));
            continue;
        }
        if (tryConnection(std::move(opened))) {
            connectedNow = true;
            break;
        }
    }
    wiimoteLog(connectedNow ? "WiiRemote : .. Connected!\n"
                            : "WiiRemote : .. connection failed.\n");
    return connectedNow;
}

bool WiimoteDevice::tryConnection(std::shared_ptr<platform::WiimoteConnection> connection) {
    // No thread of an earlier connection may see the new handle as its own.
    joinThreads();
    {
        // Both the live copy and the caller's copy are cleared, so nothing from an earlier remote
        // appears in a snapshot.
        std::lock_guard lock(stateLock_);
        clearKeepingDeadZones(liveState_);
        clearKeepingDeadZones(state);
        changedFlags_ = 0;
    }
    {
        std::lock_guard lock(queueLock_);
        writeQueue_.clear();
    }
    // These flags are reset before the read thread starts, because it tests them after every read.
    connectionLost_ = false;
    connected_ = false;
    rumble_ = false;
    {
        std::lock_guard lock(connectionMutex_);
        connection_ = connection;
    }
    handleValid_ = true;
    nextStatusTime_ = timer_.nowMs() + kStatusIntervalMs;

    // A status report arriving on the read thread sets connected_. If direct writes get no answer
    // and the transport supports output reports, the output-report path is tried with a write
    // thread. A later call that finds useHidWrites_ already set skips the direct probe.
    if (startReadThread(connection)) {
        if (!useHidWrites_) {
            requestStatus();
            const bool answered = waitForStatusReport();
            wiimoteLog("WiiRemote : .. WriteFile() %s.\n", answered ? "succeeded" : "failed");
        }
        if (!connected_ && handleValid_ && transport_.supportsOutputReports()) {
            useHidWrites_ = true;
            bool answered = false;
            if (startWriteThread(connection)) {
                requestStatus();
                answered = waitForStatusReport();
            }
            wiimoteLog("WiiRemote : .. HID write %s.\n", answered ? "succeeded" : "failed");
        }
    }

    if (connected_ && handleValid_) {
        {
            // Counting under lifecycleMutex_ pairs it with the single decrement in
            // closeConnection.
            std::lock_guard lock(lifecycleMutex_);
            counted_ = true;
            gConnectedRemotes.fetch_add(1);
        }
        // reset sends the buttons-only mode, rumble off, LEDs off and the speaker off. The
        // accelerometer calibration is then requested. The status timer restarts because the probe
        // and reset sleeps used up part of the interval.
        reset();
        readMemory(kAddressAccelCalibration, kAccelCalibrationLength);
        takeSnapshot();
        nextStatusTime_ = timer_.nowMs() + kStatusIntervalMs;
        return true;
    }
    wiimoteLog("WiiRemote : * output failed - wiimote is not connected (or confused). *\n");
    // Also joins the threads started for this attempt, so the next device starts clean.
    disconnect();
    return false;
}

// Polls every kProbeStepMs. It gives up after kProbeTimeoutMs, or earlier when the read thread has
// lost the connection and cleared handleValid_.
bool WiimoteDevice::waitForStatusReport() {
    const std::uint32_t start = timer_.nowMs();
    while (!connected_) {
        if (!handleValid_ || timer_.nowMs() - start >= kProbeTimeoutMs) {
            return false;
        }
        timer_.sleepMs(kProbeStepMs);
    }
    return true;
}

// ---- disconnecting --------------------------------------------------------

void WiimoteDevice::disconnect() {
    // closeConnection returns false when the read thread has already closed the connection. The
    // owner then still joins the threads.
    const bool onDriverThread = tDriverThreadOf == this;
    if (!closeConnection(Closer::Owner)) {
        if (!onDriverThread) {
            joinThreads();
        }
        return;
    }
    // The caller-facing state belongs to the owner's thread, so a driver thread clears only
    // liveState_.
    if (onDriverThread) {
        // A thread cannot wait for itself; the owner joins the threads at the
        // next connection or at destruction.
        std::lock_guard lock(stateLock_);
        clearKeepingDeadZones(liveState_);
        changedFlags_ = 0;
        return;
    }
    joinThreads();
    std::lock_guard lock(stateLock_);
    clearKeepingDeadZones(liveState_);
    clearKeepingDeadZones(state);
    changedFlags_ = 0;
}

bool WiimoteDevice::closeConnection(Closer closer) {
    // Only the first closer gets past the handleValid_ test under lifecycleMutex_, so the remote
    // count falls once.
    std::lock_guard lifecycle(lifecycleMutex_);
    if (!handleValid_) {
        return false;
    }
    wiimoteLog("WiiRemote : Disconnect().\n");
    if (counted_) {
        counted_ = false;
        gConnectedRemotes.fetch_sub(1);
    }
    // reset only runs while the link still works and only for the owner. It must come before
    // handleValid_ is cleared, because send and requestStatus do nothing without it.
    if (connected_ && !connectionLost_ && closer == Closer::Owner) {
        reset();
    }
    handleValid_ = false;
    {
        std::lock_guard lock(connectionMutex_);
        // Drops only the device's reference. Each thread keeps its own, so the connection object
        // outlives this until the threads let go.
        connection_.reset();
    }
    connected_ = false;
    {
        // Taking the lock orders the flag before the write thread's next look
        // at it, so the wake-up below cannot be missed.
        std::lock_guard lock(queueLock_);
    }
    queueReady_.notify_all();
    return true;
}

// ---- threads ----------------------------------------------------------------

bool WiimoteDevice::startReadThread(std::shared_ptr<platform::WiimoteConnection> connection) {
    // A joinable std::thread must not be assigned over, since that terminates the program.
    // readRunning_ is set before the thread exists, so a thread that ends at once cannot have its
    // markEnded overwritten.
    waitForEnd(readThread_, readRunning_, "read");
    {
        std::lock_guard lock(threadsMutex_);
        readRunning_ = true;
    }
    try {
        // std::thread reports a failure to start by throwing std::system_error.
        readThread_ = std::thread(&WiimoteDevice::readLoop, this, std::move(connection));
    } catch (const std::system_error&) {
        std::lock_guard lock(threadsMutex_);
        readRunning_ = false;
        wiimoteLog("WiiRemote : * couldn't create read thread! *\n");
        return false;
    }
    return true;
}

bool WiimoteDevice::startWriteThread(std::shared_ptr<platform::WiimoteConnection> connection) {
    waitForEnd(writeThread_, writeRunning_, "write");
    {
        std::lock_guard lock(threadsMutex_);
        writeRunning_ = true;
    }
    try {
        writeThread_ = std::thread(&WiimoteDevice::writeLoop, this, std::move(connection));
    } catch (const std::system_error&) {
        std::lock_guard lock(threadsMutex_);
        writeRunning_ = false;
        wiimoteLog("WiiRemote : * couldn't create HID write thread! *\n");
        return false;
    }
    return true;
}

void WiimoteDevice::joinThreads() {
    waitForEnd(readThread_, readRunning_, "read");
    waitForEnd(writeThread_, writeRunning_, "write");
}

// Waits up to kThreadEndWaitMs for markEnded, then joins either way.
void WiimoteDevice::waitForEnd(std::thread& thread, const bool& running, const char* name) {
    if (!thread.joinable()) {
        return;
    }
    {
        std::unique_lock lock(threadsMutex_);
        if (!threadEnded_.wait_for(lock, std::chrono::milliseconds(kThreadEndWaitMs),
                                   [&] { return !running; })) {
            // A thread ends within one read or write call once the device is
            // closed, so joining still returns; say that it took long.
            wiimoteLog("WiiRemote : * %s thread still running after %u ms *\n", name,
                       static_cast<unsigned>(kThreadEndWaitMs));
        }
    }
    thread.join();
}

void WiimoteDevice::markEnded(bool& running) {
    std::lock_guard lock(threadsMutex_);
    running = false;
    threadEnded_.notify_all();
}

// Each read waits up to kReadWaitMs. A cleared handleValid_ means another closer already closed
// the connection, so the thread ends without closing it again.
void WiimoteDevice::readLoop(std::shared_ptr<platform::WiimoteConnection> connection) {
    tDriverThreadOf = this;
    Report buffer{};
    for (;;) {
        buffer.fill(0);
        const platform::HidResult result = connection->read(buffer, kReadWaitMs);
        if (!handleValid_) {
            wiimoteLog("WiiRemote : (ending read thread)\n");
            markEnded(readRunning_);
            return;
        }
        // connectionLost_ is set by failed writes in send and writeLoop. This thread does the
        // closing.
        if (connectionLost_) {
            break;
        }
        // The status check runs before the timeout test, so periodic requests still go out while
        // the remote sends nothing.
        if (connected_ && !speakerStreaming() && reached(timer_.nowMs(), nextStatusTime_)) {
            requestStatus();
            nextStatusTime_ = timer_.nowMs() + kStatusIntervalMs;
        }
        if (result.status == platform::HidStatus::Timeout) {
            continue;
        }
        if (result.status != platform::HidStatus::Ok) {
            connectionLost_ = true;
            break;
        }
        if (result.bytes > 0) {
            handleReport(
                std::span<const std::uint8_t>(buffer).first(std::min(result.bytes, buffer.size())));
        }
    }
    wiimoteLog("WiiRemote : read thread: connection to wiimote was lost\n");
    connection.reset();
    // ReadThread as closer skips reset, because the link is gone.
    const bool closed = closeConnection(Closer::ReadThread);
    {
        std::lock_guard lock(stateLock_);
        if (closed) {
            // The caller's snapshot is its own; it takes the cleared state
            // with the next snapshot, which flag 0x1 makes happen.
            clearKeepingDeadZones(liveState_);
            changedFlags_ = 0;
        }
        // The flag is raised even when another closer won, so the owner's next snapshot sees the
        // loss.
        changedFlags_ |= kChangeConnectionLost;
        if (changeHandler_ && (handlerMask_ & kChangeConnectionLost)) {
            changeHandler_(*this, kChangeConnectionLost);
        }
    }
    wiimoteLog("WiiRemote : (ending read thread)\n");
    markEnded(readRunning_);
}

void WiimoteDevice::writeLoop(std::shared_ptr<platform::WiimoteConnection> connection) {
    tDriverThreadOf = this;
    wiimoteLog("WiiRemote : (starting HID write thread)\n");
    // Removes the queue's front only after Ok, so a Busy report is retried in order after
    // kBusyRetryMs.
    while (handleValid_) {
        Report report;
        {
            std::unique_lock lock(queueLock_);
            queueReady_.wait_for(lock, kWriteIdleWait,
                                 [&] { return !writeQueue_.empty() || !handleValid_; });
            if (!handleValid_) {
                break;
            }
            if (writeQueue_.empty()) {
                continue;
            }
            // The report is copied out so that sending happens without queueLock_, leaving send()
            // on other threads unblocked during a slow write.
            report = writeQueue_.front();
        }
        const platform::HidResult result = connection->sendOutputReport(report);
        switch (result.status) {
            case platform::HidStatus::Ok: {
                std::lock_guard lock(queueLock_);
                if (!writeQueue_.empty()) {
                    writeQueue_.pop_front();
                }
                break;
            }
            case platform::HidStatus::Busy:
                timer_.sleepMs(kBusyRetryMs);
                break;
            case platform::HidStatus::NotSupported: {
                wiimoteLog("WiiRemote : * BT Stack doesn't suport HID writes! *\n");
                std::lock_guard lock(queueLock_);
                if (!writeQueue_.empty()) {
                    writeQueue_.pop_front();
                }
                break;
            }
            default:
                // Before connected_ is set, a failing write is only retried. Loss is reported only
                // for an established connection.
                if (connected_) {
                    connectionLost_ = true;
                }
                timer_.sleepMs(kBusyRetryMs);
                break;
        }
    }
    connection.reset();
    wiimoteLog("WiiRemote : ending HID write thread\n");
    markEnded(writeRunning_);
}

void WiimoteDevice::handleReport(std::span<const std::uint8_t> report) {
    InputReportResult result;
    {
        std::lock_guard lock(stateLock_);
        // A status report marks the remote connected only while the handle is valid, so a report
        // read during a close cannot mark it connected again.
        result = parseInputReport(report, liveState_);
        changedFlags_ |= result.changed;
        if (result.statusReport && handleValid_) {
            connected_ = true;
        }
        if (changeHandler_ && (result.changed & handlerMask_)) {
            changeHandler_(*this, result.changed);
        }
    }
    // Follow-ups are sent after stateLock_ is released, because commands such as startIrCamera
    // take that lock themselves and sleep. RestoreReportMode resends the mode stored by the last
    // setReportMode.
    for (std::size_t i = 0; i < result.followUpCount; ++i) {
        const WiimoteFollowUp& followUp = result.followUps[i];
        switch (followUp.kind) {
            case WiimoteFollowUp::Kind::WriteMemory:
                writeMemory(followUp.address, std::span<const std::uint8_t>(&followUp.value, 1));
                break;
            case WiimoteFollowUp::Kind::ReadMemory:
                readMemory(followUp.address, followUp.length);
                break;
            case WiimoteFollowUp::Kind::RequestStatus:
                requestStatus();
                break;
            case WiimoteFollowUp::Kind::RestoreReportMode:
                setReportMode(reportMode_);
                break;
        }
    }
}

bool WiimoteDevice::speakerStreaming() {
    std::lock_guard lock(stateLock_);
    return liveState_.speaker.streaming();
}

// ---- snapshot -------------------------------------------------------------

std::uint32_t WiimoteDevice::takeSnapshot(SnapshotLock lock) {
    // With no change flags nothing is copied and 0 is returned. Without Take, the lock is not
    // taken here and the flags stay set, so a later Take snapshot still returns them.
    std::unique_lock guard(stateLock_, std::defer_lock);
    if (lock == SnapshotLock::Take) {
        guard.lock();
    }
    if (changedFlags_ == 0) {
        return 0;
    }
    copyKeepingDeadZones(state, liveState_);
    const std::uint32_t flags = changedFlags_;
    if (lock == SnapshotLock::Take) {
        changedFlags_ = 0;
    }
    return flags;
}

// ---- sending ----------------------------------------------------------------

std::shared_ptr<platform::WiimoteConnection> WiimoteDevice::currentConnection() {
    std::lock_guard lock(connectionMutex_);
    return connection_;
}

// Bit 0 of byte 1 carries the rumble state on every output report, so any report keeps the motor
// as last set.
WiimoteDevice::Report WiimoteDevice::makeReport(std::uint8_t id) const {
    Report report{};
    report[0] = id;
    report[1] = rumble_ ? 0x01 : 0x00;
    return report;
}

bool WiimoteDevice::send(const Report& report) {
    // Queued reports count as sent once enqueued, up to kMaxQueuedReports. The direct path writes
    // synchronously, and a failure there while connected leaves the close to the read thread.
    if (useHidWrites_) {
        if (!handleValid_) {
            return false;
        }
        {
            std::lock_guard lock(queueLock_);
            if (writeQueue_.size() >= kMaxQueuedReports) {
                wiimoteLog("WiiRemote : * write queue full - report 0x%02x dropped *\n", report[0]);
                return false;
            }
            writeQueue_.push_back(report);
        }
        queueReady_.notify_one();
        return true;
    }
    const std::shared_ptr<platform::WiimoteConnection> connection = currentConnection();
    if (!connection) {
        return false;
    }
    const platform::HidResult result = connection->write(report);
    if (result.status != platform::HidStatus::Ok) {
        wiimoteLog("WiiRemote : WriteFile failed, err: %u!\n",
                   static_cast<unsigned>(result.systemError));
        if (connected_) {
            connectionLost_ = true;
        }
        return false;
    }
    return true;
}

// ---- commands -------------------------------------------------------------

void WiimoteDevice::setLeds(std::uint8_t bits) {
    if (!connected_) {
        return;
    }
    // The LED bits go into the high nibble next to the rumble bit. For example, bits 0x01 gives
    // byte 1 = 0x10, or 0x11 with rumble on.
    bits &= 0x0F;
    Report report = makeReport(kOutLeds);
    report[1] |= static_cast<std::uint8_t>(bits << 4);
    send(report);
    std::lock_guard lock(stateLock_);
    liveState_.leds = bits;
}

void WiimoteDevice::setRumble(bool on) {
    if (!connected_) {
        return;
    }
    // rumble_ is set before requestStatus, so makeReport puts the new bit into that request.
    rumble_ = on;
    bool streaming = false;
    {
        std::lock_guard lock(stateLock_);
        liveState_.rumble = on;
        streaming = liveState_.speaker.streaming();
    }
    // The rumble bit rides on every report; a status request carries it now.
    if (!streaming) {
        requestStatus();
    }
}

void WiimoteDevice::setReportMode(std::uint8_t mode) {
    if (!connected_) {
        return;
    }
    // Stored before the camera is set up so that RestoreReportMode follow-ups resend it. The
    // camera is configured before the mode report is sent.
    reportMode_ = mode;
    if (mode == kModeButtonsAccelIr) {
        startIrCamera(IrCameraMode::Extended);
    } else if (mode == kModeButtonsAccelIrExt) {
        startIrCamera(IrCameraMode::Basic);
    } else {
        stopIrCamera();
    }
    Report report = makeReport(kOutReportMode);
    report[2] = mode;
    send(report);
    timer_.sleepMs(kReportModeSleepMs);
}

void WiimoteDevice::requestStatus() {
    if (!handleValid_) {
        return;
    }
    send(makeReport(kOutStatusRequest));
}

void WiimoteDevice::readMemory(std::uint32_t address, std::uint16_t length) {
    if (!connected_) {
        return;
    }
    Report report = makeReport(kOutReadMemory);
    // The address is big-endian in bytes 1 to 4, with its top byte ORed next to the rumble bit,
    // and the length is big-endian in bytes 5 and 6. For example, 0x00123456 with length 10 gives
    // bytes 00 12 34 56 00 0A with rumble off.
    report[1] |= static_cast<std::uint8_t>(address >> 24);
    report[2] = static_cast<std::uint8_t>(address >> 16);
    report[3] = static_cast<std::uint8_t>(address >> 8);
    report[4] = static_cast<std::uint8_t>(address);
    report[5] = static_cast<std::uint8_t>(length >> 8);
    report[6] = static_cast<std::uint8_t>(length);
    send(report);
}

void WiimoteDevice::writeMemory(std::uint32_t address, std::span<const std::uint8_t> data) {
    if (!connected_) {
        return;
    }
    // The size byte goes in byte 5 and the data from byte 6. Larger writes are refused whole.
    if (data.size() > kMaxWriteBytes) {
        wiimoteLog("WiiRemote : * memory write of %zu bytes refused (at most 16) *\n", data.size());
        return;
    }
    Report report = makeReport(kOutWriteMemory);
    report[1] |= static_cast<std::uint8_t>(address >> 24);
    report[2] = static_cast<std::uint8_t>(address >> 16);
    report[3] = static_cast<std::uint8_t>(address >> 8);
    report[4] = static_cast<std::uint8_t>(address);
    report[5] = static_cast<std::uint8_t>(data.size());
    std::copy(data.begin(), data.end(), report.begin() + 6);
    send(report);
}

void WiimoteDevice::startIrCamera(IrCameraMode mode) {
    if (!connected_) {
        return;
    }
    {
        std::lock_guard lock(stateLock_);
        liveState_.infrared.mode = mode;
    }
    // Order: camera clock on, camera enable on, control write, pause, both sensitivity blocks,
    // then the mode byte taken from the enum's value.
    Report clock = makeReport(kOutIrClock);
    clock[1] |= kSwitchOn;
    send(clock);
    Report enable = makeReport(kOutIrEnable);
    enable[1] |= kSwitchOn;
    send(enable);
    const std::uint8_t control = 0x08;
    writeMemory(kAddressIrControl, std::span<const std::uint8_t>(&control, 1));
    timer_.sleepMs(kIrSetupSleepMs);
    writeMemory(kAddressIrSensitivity1, kIrSensitivity1);
    writeMemory(kAddressIrSensitivity2, kIrSensitivity2);
    const auto modeByte = static_cast<std::uint8_t>(mode);
    writeMemory(kAddressIrMode, std::span<const std::uint8_t>(&modeByte, 1));
}

void WiimoteDevice::stopIrCamera() {
    if (!connected_) {
        return;
    }
    {
        std::lock_guard lock(stateLock_);
        liveState_.infrared.mode = IrCameraMode::Off;
    }
    // Without kSwitchOn, both reports switch the clock and the camera off.
    send(makeReport(kOutIrClock));
    send(makeReport(kOutIrEnable));
}

void WiimoteDevice::muteSpeaker() {
    if (!connected_) {
        return;
    }
    {
        std::lock_guard lock(stateLock_);
        // The live muted flag stops repeated mute reports.
        if (liveState_.speaker.muted) {
            return;
        }
        liveState_.speaker.muted = true;
    }
    wiimoteLog("WiiRemote : muting speaker.\n");
    Report report = makeReport(kOutSpeakerMute);
    report[1] |= kSwitchOn;
    send(report);
}

void WiimoteDevice::disableSpeaker() {
    if (!connected_) {
        return;
    }
    {
        std::lock_guard lock(stateLock_);
        if (!liveState_.speaker.enabled) {
            return;
        }
        liveState_.speaker.enabled = false;
        liveState_.speaker.sampleRate = 0;
        liveState_.speaker.volume = 0;
    }
    wiimoteLog("WiiRemote : disabling speaker.\n");
    send(makeReport(kOutSpeakerEnable));
    // The speaker is disabled before it is muted. muteSpeaker sends nothing if the speaker is
    // already muted.
    muteSpeaker();
}

void WiimoteDevice::reset() {
    wiimoteLog("WiiRemote : Resetting wiimote.\n");
    // The reset is logged even when it then does nothing because the remote is not connected.
    if (!connected_) {
        return;
    }
    setReportMode(kModeButtons);
    setRumble(false);
    setLeds(0);
    muteSpeaker();
    disableSpeaker();
    timer_.sleepMs(kResetSleepMs);
}

}  // namespace plimbo
