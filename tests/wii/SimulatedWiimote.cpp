/*
 * Simulates a Wii Remote behind the platform transport interface. open hands out
 * SimulatedConnection objects whose writes go to receive. receive logs each report in sent_,
 * applies the failures a test has configured, and on the remote's path answers LED, status-request
 * and memory-read reports by queueing input reports that read later pops. Every piece of shared
 * state is guarded by mutex_, and changed_ wakes both blocked reads and waitForSent. Methods
 * ending in Locked expect mutex_ to be held already. Tests add reports with push or setExtension,
 * and cut the link with breakConnection.
 */
#include "SimulatedWiimote.h"

#include <algorithm>

namespace plimbo::testing {
namespace {

// A read waits at most this long in real time, whatever timeout the driver
// asks for, so the read thread notices a disconnect at once.
constexpr auto kMaxRealReadWait = std::chrono::milliseconds(2);

}  // namespace

std::uint8_t scrambleExtensionByte(std::uint8_t value) {
    // Works modulo 256, so for example 0x00 becomes 0xE9 ^ 0x17 = 0xFE.
    return static_cast<std::uint8_t>(static_cast<std::uint8_t>(value - 0x17) ^ 0x17);
}

// Holds a reference to the SimulatedWiimote, so the simulator must outlive every connection.
// isRemote_ is true only for kRemotePath.
class SimulatedConnection final : public platform::WiimoteConnection {
  public:
    SimulatedConnection(SimulatedWiimote& remote, bool isRemote)
        : remote_(remote), isRemote_(isRemote) {}
    // Closing a connection is destroying it, which lowers the simulator's open count and wakes
    // waiters.
    ~SimulatedConnection() override { remote_.closed(); }

    platform::HidResult read(std::span<std::uint8_t> buffer, std::uint32_t timeoutMs) override {
        // Connections to any other path never produce input; each read sleeps the short real wait
        // and times out.
        if (!isRemote_) {
            std::this_thread::sleep_for(kMaxRealReadWait);
            return {platform::HidStatus::Timeout, 0, 0};
        }
        return remote_.read(buffer, timeoutMs);
    }
    platform::HidResult write(std::span<const std::uint8_t> report) override {
        // Writes from any connection are logged, but only the remote's get answered.
        return remote_.receive(isRemote_, report, SimulatedWiimote::Path::Direct);
    }
    platform::HidResult sendOutputReport(std::span<const std::uint8_t> report) override {
        return remote_.receive(isRemote_, report, SimulatedWiimote::Path::OutputReport);
    }

  private:
    SimulatedWiimote& remote_;
    bool isRemote_;
};

std::optional<std::vector<platform::HidDeviceInfo>> SimulatedWiimote::enumerate() {
    // Lets a test make enumeration fail outright; otherwise it returns a copy of the configured
    // device list.
    if (!enumerationWorks) {
        return std::nullopt;
    }
    return devices;
}

std::unique_ptr<platform::WiimoteConnection> SimulatedWiimote::open(const std::string& path,
                                                                    platform::HidResult& error) {
    std::lock_guard lock(mutex_);
    // Records every attempted path, including the ones set up to fail.
    opened_.push_back(path);
    const auto failure = openFailures.find(path);
    if (failure != openFailures.end()) {
        error = failure->second;
        return nullptr;
    }
    ++openConnections_;
    // A successful open clears broken_, so reconnecting after breakConnection gets a working link.
    broken_ = false;
    return std::make_unique<SimulatedConnection>(*this, path == kRemotePath);
}

void SimulatedWiimote::closed() {
    std::lock_guard lock(mutex_);
    --openConnections_;
    changed_.notify_all();
}

platform::HidResult SimulatedWiimote::read(std::span<std::uint8_t> buffer,
                                           std::uint32_t timeoutMs) {
    std::unique_lock lock(mutex_);
    ++readsStarted_;
    // Caps the real wait at 2 ms whatever timeout is asked. A driver timeout of 0 gives no wait at
    // all.
    const auto wait =
        std::min<std::chrono::milliseconds>(std::chrono::milliseconds(timeoutMs), kMaxRealReadWait);
    changed_.wait_for(lock, wait, [&] { return broken_ || !input_.empty(); });
    // A broken link reports Failed with system error 5 even while reports are still queued.
    if (broken_) {
        return {platform::HidStatus::Failed, 0, 5};
    }
    if (input_.empty()) {
        return {platform::HidStatus::Timeout, 0, 0};
    }
    const Bytes report = std::move(input_.front());
    input_.pop_front();
    // A report longer than the buffer is cut to the buffer's size, and the returned count is what
    // was copied.
    const std::size_t bytes = std::min(report.size(), buffer.size());
    std::copy_n(report.begin(), bytes, buffer.begin());
    return {platform::HidStatus::Ok, bytes, 0};
}

platform::HidResult SimulatedWiimote::receive(bool isRemote, std::span<const std::uint8_t> report,
                                              Path path) {
    std::lock_guard lock(mutex_);
    // Writes on a broken link fail before being logged.
    if (broken_) {
        return {platform::HidStatus::Failed, 0, 5};
    }
    // Logs before the failure checks, so tests see attempts that then fail, together with the
    // writing thread's id.
    sent_.push_back({Bytes(report.begin(), report.end()), path, std::this_thread::get_id()});
    changed_.notify_all();
    if (path == Path::Direct && !directWritesWork) {
        return {platform::HidStatus::Failed, 0, 31};
    }
    if (path == Path::OutputReport) {
        // busyOutputReports makes that many output-report writes return Busy first. Once it
        // reaches 0, outputReportsWork decides between NotSupported and success.
        if (busyOutputReports > 0) {
            --busyOutputReports;
            return {platform::HidStatus::Busy, 0, 11};
        }
        if (!outputReportsWork) {
            return {platform::HidStatus::NotSupported, 0, 95};
        }
    }
    // Only successful writes reach answerLocked.
    if (isRemote) {
        answerLocked(report);
    }
    return {platform::HidStatus::Ok, report.size(), 0};
}

Bytes SimulatedWiimote::statusReportLocked() const {
    // LEDs go in the high nibble and the extension in bit 0x02. LED 1 with an extension plugged
    // gives 0x12.
    const auto flags = static_cast<std::uint8_t>((leds_ << 4) | (extensionPlugged_ ? 0x02 : 0));
    return {0x20, 0x00, 0x00, flags, 0x00, 0x00, battery};
}

void SimulatedWiimote::answerLocked(std::span<const std::uint8_t> report) {
    // Reports shorter than seven bytes get no answer.
    if (report.size() < 7) {
        return;
    }
    switch (report[0]) {
        case 0x11:
            leds_ = static_cast<std::uint8_t>(report[1] >> 4);
            break;
        case 0x15:
            pushLocked(statusReportLocked());
            break;
        case 0x17: {
            // The four address bytes are big-endian, with the lowest bit of the first cleared. The
            // length is the next two bytes, also big-endian.
            const std::uint32_t address = (static_cast<std::uint32_t>(report[1] & 0xFE) << 24) |
                                          (report[2] << 16) | (report[3] << 8) | report[4];
            const std::size_t length = (report[5] << 8) | report[6];
            Bytes data;
            if (address == 0x0016) {
                data.assign(accelCalibration.begin(), accelCalibration.end());
            } else if (address == 0x04A400FE) {
                // The extension id is sent low byte first.
                data = {static_cast<std::uint8_t>(extensionId & 0xFF),
                        static_cast<std::uint8_t>(extensionId >> 8)};
            } else if (address == 0x04A40020) {
                for (std::uint8_t value : extensionCalibration) {
                    data.push_back(scrambleExtensionByte(value));
                }
            }
            Bytes reply(22, 0);
            reply[0] = 0x21;
            // With no data for the address, byte 3 is 0x08; otherwise it holds the requested
            // length minus one. A 16-byte request gives 0xF0.
            reply[3] = data.empty() ? 0x08 : static_cast<std::uint8_t>(((length - 1) & 0x0F) << 4);
            // Echoes the low two address bytes, which the parser matches replies by.
            reply[4] = report[3];
            reply[5] = report[4];
            // At most 16 bytes fit in the reply, starting at byte 6.
            std::copy_n(data.begin(), std::min<std::size_t>(data.size(), 16), reply.begin() + 6);
            pushLocked(std::move(reply));
            break;
        }
        default:
            break;
    }
}

void SimulatedWiimote::pushLocked(Bytes report) {
    // Each queued report wakes a blocked read.
    input_.push_back(std::move(report));
    changed_.notify_all();
}

void SimulatedWiimote::push(Bytes report) {
    std::lock_guard lock(mutex_);
    pushLocked(std::move(report));
}

void SimulatedWiimote::setExtension(bool plugged) {
    std::lock_guard lock(mutex_);
    // A plug change also queues a status report, so the driver learns of it without asking.
    extensionPlugged_ = plugged;
    pushLocked(statusReportLocked());
}

void SimulatedWiimote::breakConnection() {
    std::lock_guard lock(mutex_);
    // Wakes any blocked read so it returns Failed at once instead of after its wait.
    broken_ = true;
    changed_.notify_all();
}

std::vector<SimulatedWiimote::Sent> SimulatedWiimote::sent() const {
    std::lock_guard lock(mutex_);
    // Returns a copy, taken under the lock, so callers can inspect it while the driver keeps
    // writing.
    return sent_;
}

std::size_t SimulatedWiimote::sentCount(std::uint8_t id) const {
    std::lock_guard lock(mutex_);
    // Counts by report id, the first byte of each logged write.
    return static_cast<std::size_t>(
        std::count_if(sent_.begin(), sent_.end(), [&](const Sent& s) { return s.bytes[0] == id; }));
}

bool SimulatedWiimote::waitForSent(const std::function<bool(const std::vector<Sent>&)>& condition,
                                   std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // The condition is checked against sent_ under the lock, rechecked each time a write or other
    // change notifies. Returns false if it is still unmet at the timeout.
    return changed_.wait_for(lock, timeout, [&] { return condition(sent_); });
}

std::vector<std::string> SimulatedWiimote::openedPaths() const {
    std::lock_guard lock(mutex_);
    return opened_;
}

int SimulatedWiimote::openConnections() const {
    std::lock_guard lock(mutex_);
    return openConnections_;
}

std::size_t SimulatedWiimote::readsStarted() const {
    std::lock_guard lock(mutex_);
    return readsStarted_;
}

std::uint8_t SimulatedWiimote::leds() const {
    std::lock_guard lock(mutex_);
    return leds_;
}

}  // namespace plimbo::testing
