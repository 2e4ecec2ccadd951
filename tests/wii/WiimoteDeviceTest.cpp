/*
 * Drives WiimoteDevice through its real read and write threads against a SimulatedWiimote,
 * checking the reports it sends, the path and thread they go by, and how input reports turn into
 * state and change flags. Because those threads run on their own, the tests poll: waitForSent for
 * outgoing reports, waitForFlag for snapshots and eventually for anything else, each bounded by
 * kDeadline. The fixture builds the device lazily so a test can set up the remote first, and
 * destroyDevice lets a test check what destruction closes. connectedRemotes is a class-wide count,
 * expected back at zero after each disconnect, loss or destruction.
 */
#include "wii/WiimoteDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <set>
#include <thread>

#include "ScaledTimer.h"
#include "SimulatedWiimote.h"

namespace plimbo {
namespace {

using testing::Bytes;
using testing::ScaledTimer;
using testing::SimulatedWiimote;
using Path = SimulatedWiimote::Path;
using Sent = SimulatedWiimote::Sent;

// Real-time bound for every wait in these tests; a passing run returns long before it.
constexpr auto kDeadline = std::chrono::seconds(5);

// Takes snapshots until one carries `flag`; returns the union of the flags
// seen, 0 when the deadline passed.
std::uint32_t waitForFlag(WiimoteDevice& device, std::uint32_t flag) {
    // Flags are OR-ed across snapshots because each snapshot reports only the changes since the
    // previous one, so a flag seen early is not lost while waiting.
    std::uint32_t seen = 0;
    const auto end = std::chrono::steady_clock::now() + kDeadline;
    while (std::chrono::steady_clock::now() < end) {
        seen |= device.takeSnapshot();
        if (seen & flag) {
            return seen;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 0;
}

bool eventually(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + kDeadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The first bytes of each sent report from index `from` on, for comparing
// command sequences.
std::vector<Bytes> heads(const std::vector<Sent>& sent, std::size_t from, std::size_t bytes) {
    std::vector<Bytes> out;
    for (std::size_t i = from; i < sent.size(); ++i) {
        // Requires each report from `from` on to hold at least `bytes` bytes; the reports compared
        // here are 22 bytes long.
        out.emplace_back(sent[i].bytes.begin(), sent[i].bytes.begin() + bytes);
    }
    return out;
}

class WiimoteDeviceTest : public ::testing::Test {
  protected:
    // Created on first use, so a test can change `remote` before the device ever sees it.
    WiimoteDevice& device() {
        if (!device_) {
            device_ = std::make_unique<WiimoteDevice>(remote, timer);
        }
        return *device_;
    }
    // Destroying the device here, rather than at fixture teardown, lets a test check afterwards
    // what the destructor closed.
    void destroyDevice() { device_.reset(); }

    SimulatedWiimote remote;
    ScaledTimer timer;

  private:
    std::unique_ptr<WiimoteDevice> device_;
};

TEST_F(WiimoteDeviceTest, ConnectsOnTheFirstProbeAndResetsTheRemote) {
    ASSERT_TRUE(device().connectFirst());
    EXPECT_TRUE(device().connected());
    EXPECT_FALSE(device().usesHidWrites());
    EXPECT_EQ(WiimoteDevice::connectedRemotes(), 1);

    // Eight reports: the status probe, six reset reports and the calibration read.
    ASSERT_TRUE(remote.waitForSent([](const std::vector<Sent>& s) { return s.size() >= 8; }));
    const std::vector<Sent> sent = remote.sent();
    for (const Sent& report : sent) {
        EXPECT_EQ(report.path, Path::Direct);
        EXPECT_EQ(report.bytes.size(), 22u);
    }
    // Status probe, then the reset: report mode 0x30 with the camera stopped,
    // rumble off (carried by a status request), LEDs off, speaker muted; then
    // the accelerometer calibration is read.
    const std::vector<Bytes> expected = {
        {0x15, 0x00, 0x00}, {0x13, 0x00, 0x00}, {0x1A, 0x00, 0x00}, {0x12, 0x00, 0x30},
        {0x15, 0x00, 0x00}, {0x11, 0x00, 0x00}, {0x19, 0x04, 0x00}, {0x17, 0x00, 0x00},
    };
    EXPECT_EQ(heads(sent, 0, 3), expected);
    // The read asks for 7 bytes (bytes 5 and 6) from address 0x16 (bytes 1 to 4), matching the
    // seven entries of accelCalibration the remote answers with.
    EXPECT_EQ(sent[7].bytes, (Bytes{0x17, 0x00, 0x00, 0x00, 0x16, 0x00, 0x07, 0, 0, 0, 0,
                                    0,    0,    0,    0,    0,    0,    0,    0, 0, 0, 0}));

    // The calibration read at connection time applies to the next readings.
    remote.push({0x31, 0x00, 0x00, 0x80, 0x80, 0x9A});
    // x and y are 0x80 and z is 0x9A, matching accelCalibration's leading entries and its last
    // one, so z comes out exactly 1.0 only when the calibration read at connect was applied.
    ASSERT_NE(waitForFlag(device(), kChangeAcceleration), 0u);
    EXPECT_FLOAT_EQ(device().state.acceleration.z, 1.0f);
}

TEST_F(WiimoteDeviceTest, FallsBackToOutputReportsSentByTheWriteThread) {
    remote.directWritesWork = false;
    remote.busyOutputReports = 2;  // retried, not dropped
    const std::uint32_t start = timer.nowMs();
    ASSERT_TRUE(device().connectFirst());
    // The direct probe waits out its whole timeout before the device falls back.
    EXPECT_GE(timer.nowMs() - start, WiimoteDevice::kProbeTimeoutMs);
    EXPECT_TRUE(device().usesHidWrites());

    // Eleven reports: the failed direct probe, the status request three times (two Busy answers,
    // then success) and the seven further reset and calibration reports.
    ASSERT_TRUE(remote.waitForSent([](const std::vector<Sent>& s) { return s.size() >= 11; }));
    std::vector<Sent> sent = remote.sent();
    EXPECT_EQ(sent[0].path, Path::Direct);
    EXPECT_EQ(sent[0].bytes[0], 0x15);
    std::set<std::thread::id> writers;
    for (std::size_t i = 1; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].path, Path::OutputReport) << i;
        writers.insert(sent[i].thread);
    }
    EXPECT_EQ(writers.size(), 1u);
    // One thread wrote every output report and it is not the test's thread, so they all came from
    // the device's own write thread.
    EXPECT_EQ(writers.count(std::this_thread::get_id()), 0u);
    const std::vector<Bytes> expected = {{0x15}, {0x15}, {0x15}, {0x13}, {0x1A},
                                         {0x12}, {0x15}, {0x11}, {0x19}, {0x17}};
    EXPECT_EQ(heads(sent, 1, 1), expected);

    // Disconnecting ends both threads and closes the device; connecting again
    // goes straight to the output-report path and works the same way.
    device().disconnect();
    EXPECT_FALSE(device().connected());
    EXPECT_EQ(remote.openConnections(), 0);
    EXPECT_EQ(WiimoteDevice::connectedRemotes(), 0);
    // Reports from this index on belong to the second connection.
    const std::size_t before = remote.sent().size();
    ASSERT_TRUE(device().connectFirst());
    // Eight, as on the direct path: no failed probe this time, and busyOutputReports only covered
    // the first two output reports.
    ASSERT_TRUE(
        remote.waitForSent([&](const std::vector<Sent>& s) { return s.size() >= before + 8; }));
    sent = remote.sent();
    EXPECT_EQ(sent[before].bytes[0], 0x15);
    for (std::size_t i = before; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].path, Path::OutputReport) << i;
    }
}

TEST_F(WiimoteDeviceTest, FailsWhenNoWritePathReachesTheRemote) {
    struct Case {
        bool outputReportsSupported;
        bool outputReportsWork;
        std::size_t outputReportsSent;
    };
    // Without output-report support nothing goes that way; with support but failing writes,
    // exactly one output report is tried before giving up.
    const Case cases[] = {{false, true, 0}, {true, false, 1}};
    for (const Case& c : cases) {
        SimulatedWiimote silent;
        silent.directWritesWork = false;
        silent.outputReportsSupported = c.outputReportsSupported;
        silent.outputReportsWork = c.outputReportsWork;
        {
            // The device lives in its own scope so sent() is counted after it is gone.
            WiimoteDevice device(silent, timer);
            EXPECT_FALSE(device.connectFirst());
            EXPECT_FALSE(device.connected());
            EXPECT_EQ(WiimoteDevice::connectedRemotes(), 0);
            EXPECT_EQ(silent.openConnections(), 0);
        }
        std::size_t outputReports = 0;
        for (const Sent& report : silent.sent()) {
            outputReports += report.path == Path::OutputReport ? 1 : 0;
        }
        EXPECT_EQ(outputReports, c.outputReportsSent);
    }
}

TEST_F(WiimoteDeviceTest, SkipsOtherDevicesAndTriesTheNextRemote) {
    remote.outputReportsSupported = false;
    // Only vendor 0x057E with product 0x0306 is opened; of those, /dev/denied fails to open and
    // /dev/silent opens but gets no connection going, and with output reports off there is no
    // fallback, so the last entry connects.
    remote.devices = {
        {0x057E, 0x0330, "/dev/other-product"},
        {0x1234, 0x0306, "/dev/other-vendor"},
        {0x057E, 0x0306, "/dev/denied"},
        {0x057E, 0x0306, "/dev/silent"},
        {0x057E, 0x0306, SimulatedWiimote::kRemotePath},
    };
    remote.openFailures["/dev/denied"] = {platform::HidStatus::PermissionDenied, 0, 13};
    ASSERT_TRUE(device().connectFirst());
    EXPECT_EQ(remote.openedPaths(), (std::vector<std::string>{"/dev/denied", "/dev/silent",
                                                              SimulatedWiimote::kRemotePath}));
    EXPECT_EQ(remote.openConnections(), 1);  // the silent one was closed again
}

TEST_F(WiimoteDeviceTest, FailsWithoutDevicesOrDeviceList) {
    // An empty list and a failing enumeration both fail without opening anything.
    remote.devices.clear();
    EXPECT_FALSE(device().connectFirst());
    remote.devices = {{0x057E, 0x0306, SimulatedWiimote::kRemotePath}};
    remote.enumerationWorks = false;
    EXPECT_FALSE(device().connectFirst());
    EXPECT_TRUE(remote.openedPaths().empty());
}

TEST_F(WiimoteDeviceTest, AsksForTheStatusEverySecond) {
    ASSERT_TRUE(device().connectFirst());
    // Counted after connecting, so the probe and reset requests are left out.
    const std::size_t initial = remote.sentCount(0x15);
    timer.advance(WiimoteDevice::kStatusIntervalMs - 1);
    // A millisecond early: the read loop goes round (two more reads start,
    // so one has ended and its turn checked the time) and asks for nothing.
    const std::size_t reads = remote.readsStarted();
    ASSERT_TRUE(eventually([&] { return remote.readsStarted() >= reads + 2; }));
    EXPECT_EQ(remote.sentCount(0x15), initial);
    timer.advance(1);
    EXPECT_TRUE(eventually([&] { return remote.sentCount(0x15) == initial + 1; }));
    // The next request is due a full interval after the previous one.
    timer.advance(WiimoteDevice::kStatusIntervalMs);
    EXPECT_TRUE(eventually([&] { return remote.sentCount(0x15) == initial + 2; }));
}

TEST_F(WiimoteDeviceTest, ALostConnectionEndsTheReadThreadAndIsFlagged) {
    ASSERT_TRUE(device().connectFirst());
    // A mode with infrared, so the 0x33 report below is read for its dots.
    device().setReportMode(WiimoteDevice::kModeButtonsAccelIr);
    // An 18-byte 0x33 report, 0xFF except the two button bytes and the first dot's bytes, so dot 0
    // is found.
    Bytes ir(18, 0xFF);
    ir[0] = 0x33;
    ir[1] = ir[2] = 0;
    ir[6] = 0x40;
    ir[7] = 0x80;
    ir[8] = 0x62;
    remote.push(ir);
    ASSERT_NE(waitForFlag(device(), kChangeInfrared), 0u);
    EXPECT_TRUE(device().state.infrared.dots[0].found);

    // Every read and write fails from here, which the read thread must notice by itself.
    remote.breakConnection();
    const std::uint32_t flags = waitForFlag(device(), kChangeConnectionLost);
    ASSERT_NE(flags, 0u);
    EXPECT_FALSE(device().connected());
    EXPECT_TRUE(device().connectionLost());
    // A lost connection also clears the state, so stale dots do not stay found.
    EXPECT_FALSE(device().state.infrared.dots[0].found);
    EXPECT_EQ(WiimoteDevice::connectedRemotes(), 0);
    // Closing happens off the test thread, so the test waits for it.
    EXPECT_TRUE(eventually([&] { return remote.openConnections() == 0; }));

    // Disconnecting a lost remote does nothing but collect the thread.
    const std::size_t sentBefore = remote.sent().size();
    device().disconnect();
    EXPECT_EQ(remote.sent().size(), sentBefore);
    EXPECT_EQ(device().takeSnapshot(), 0u);

    // The remote is back: a new connection starts new threads.
    ASSERT_TRUE(device().connectFirst());
    remote.push({0x30, 0x01, 0x00});
    ASSERT_NE(waitForFlag(device(), kChangeButtons), 0u);
    // The two button bytes combine low byte first: 0x01, 0x00 gives 0x0001 here, and 0x00, 0x08
    // gives 0x0800 in the next test.
    EXPECT_EQ(device().state.buttons, 0x0001);
}

TEST_F(WiimoteDeviceTest, ASecondSnapshotWithoutNewReportsIsEmpty) {
    ASSERT_TRUE(device().connectFirst());
    remote.push({0x30, 0x00, 0x08});
    ASSERT_NE(waitForFlag(device(), kChangeButtons), 0u);
    EXPECT_EQ(device().state.buttons, 0x0800);
    // A snapshot reports only what changed since the previous one, while state keeps the last
    // values.
    EXPECT_EQ(device().takeSnapshot(), 0u);
    EXPECT_EQ(device().state.buttons, 0x0800);
}

TEST_F(WiimoteDeviceTest, CommandsWriteTheirReports) {
    ASSERT_TRUE(device().connectFirst());
    ASSERT_TRUE(remote.waitForSent([](const std::vector<Sent>& s) { return s.size() >= 8; }));
    // Everything before this index belongs to connecting; the commands below are compared from
    // here.
    const std::size_t from = remote.sent().size();

    device().readMemory(0x04A400FA, 6);  // the remote answers "not valid"; nothing follows
    const std::uint8_t data[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    device().writeMemory(0x04B00000, data);
    const std::uint8_t tooLong[17] = {};
    device().writeMemory(0x04B00000, tooLong);  // refused
    device().setRumble(true);
    // Sends 0x11 with 0xF1: the four LEDs in the high nibble and the rumble bit, still on, in bit
    // 0.
    device().setLeds(0x0F);
    device().setRumble(false);

    ASSERT_TRUE(
        remote.waitForSent([&](const std::vector<Sent>& s) { return s.size() >= from + 5; }));
    const std::vector<Bytes> expected = {
        {0x17, 0x04, 0xA4, 0x00, 0xFA, 0x00, 0x06, 0x00},
        {0x16, 0x04, 0xB0, 0x00, 0x00, 0x09, 0x01, 0x02},
        {0x15, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // rumble on rides on a status request
        {0x11, 0xF1, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // every report carries the rumble bit
        {0x15, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
    };
    const std::vector<Sent> sent = remote.sent();
    // An exact count also shows the refused write sent nothing and the not-valid answer to the
    // read started nothing.
    ASSERT_EQ(sent.size(), from + expected.size());
    EXPECT_EQ(heads(sent, from, 8), expected);
    // The data starts at byte 6, so the ninth byte lands at 6 + 8 = 14, past the eight bytes
    // compared above.
    EXPECT_EQ(sent[from + 1].bytes[14], 9);
}

TEST_F(WiimoteDeviceTest, CommandsDoNothingWhileDisconnected) {
    device().setLeds(1);
    device().setReportMode(WiimoteDevice::kModeButtonsAccelIr);
    device().requestStatus();
    device().reset();
    device().disconnect();
    // Nothing is sent and no snapshot flags appear, not even for disconnect.
    EXPECT_TRUE(remote.sent().empty());
    EXPECT_EQ(device().takeSnapshot(), 0u);
}

TEST_F(WiimoteDeviceTest, ANewExtensionIsIdentifiedCalibratedAndRead) {
    remote.extensionId = 0xFEFE;
    // Plain form; bytes 8 to 13 are the two joystick triples compared below.
    remote.extensionCalibration = {0x80, 0x80, 0x80, 0x00, 0xB3, 0xB3, 0xB3, 0x00,
                                   0xE0, 0x20, 0x80, 0xE0, 0x20, 0x80, 0x00, 0x00};
    ASSERT_TRUE(device().connectFirst());
    device().setReportMode(0x35);
    // Mode reports so far, so the renewal after the extension change can be counted.
    const std::size_t modeReports = remote.sentCount(0x12);

    remote.setExtension(true);
    ASSERT_NE(waitForFlag(device(), kChangeNunchukCalibrated), 0u);
    EXPECT_EQ(device().state.extensionType, ExtensionType::Nunchuk);
    EXPECT_TRUE(device().state.extensionConnected);
    EXPECT_EQ(device().state.nunchuk.joystickCalibration,
              (JoystickCalibration{0xE0, 0x20, 0x80, 0xE0, 0x20, 0x80}));
    // The extension was initialised, and the report mode chosen again.
    EXPECT_TRUE(eventually([&] { return remote.sentCount(0x12) == modeReports + 1; }));
    // Exactly one memory write, the extension's initialisation, since connecting writes no memory.
    EXPECT_EQ(remote.sentCount(0x16), 1u);
    EXPECT_EQ(device().reportMode(), 0x35);

    Bytes report(22, 0);
    report[0] = 0x35;
    const std::uint8_t nunchuk[6] = {0xB0, 0x50, 0x80, 0x80, 0xB3, 0x03};
    for (std::size_t i = 0; i < 6; ++i) {
        // The remote scrambles extension bytes, so the plain values are scrambled before going in
        // from byte 6 on.
        report[6 + i] = testing::scrambleExtensionByte(nunchuk[i]);
    }
    remote.push(report);
    ASSERT_NE(waitForFlag(device(), kChangeNunchukJoystick), 0u);
    // With 0xE0 and 0x20 as the ends and 0x80 the centre, 0xB0 lies half way from centre to top,
    // so x reads 0.5; z is 0xB3, equal to the calibration's 0xB3 entries, giving 1.0.
    EXPECT_FLOAT_EQ(device().state.nunchuk.joystick.x, 0.5f);
    EXPECT_FLOAT_EQ(device().state.nunchuk.acceleration.z, 1.0f);

    remote.setExtension(false);
    // Unplugging is again announced by a status report from the remote.
    ASSERT_NE(waitForFlag(device(), kChangeExtensionDisconnected), 0u);
    EXPECT_EQ(device().state.extensionType, ExtensionType::None);
}

TEST_F(WiimoteDeviceTest, TheChangeHandlerRunsOnTheReadThread) {
    std::mutex mutex;
    std::vector<std::pair<std::thread::id, std::uint32_t>> calls;
    // The handler is registered for kChangeButtons, so it is expected to run with just that flag.
    device().setChangeHandler(
        [&](WiimoteDevice& changed, std::uint32_t flags) {
            // Guards calls against the test thread, which reads it inside eventually.
            std::lock_guard lock(mutex);
            // The lock is held, so the snapshot must not take it again.
            changed.takeSnapshot(WiimoteDevice::SnapshotLock::AlreadyHeld);
            calls.emplace_back(std::this_thread::get_id(), flags);
        },
        kChangeButtons);
    ASSERT_TRUE(device().connectFirst());
    remote.push({0x30, 0x04, 0x00});
    ASSERT_TRUE(eventually([&] {
        std::lock_guard lock(mutex);
        return !calls.empty();
    }));
    device().disconnect();  // no more calls into this test's locals
    ASSERT_FALSE(calls.empty());
    // A different thread id shows the handler ran on the device's read thread.
    EXPECT_NE(calls[0].first, std::this_thread::get_id());
    EXPECT_EQ(calls[0].second, kChangeButtons);
}

TEST_F(WiimoteDeviceTest, DestroyingAConnectedDeviceClosesIt) {
    ASSERT_TRUE(device().connectFirst());
    destroyDevice();
    // The destructor disconnects: the connection is closed and the class-wide count goes back to
    // zero.
    EXPECT_EQ(remote.openConnections(), 0);
    EXPECT_EQ(WiimoteDevice::connectedRemotes(), 0);
}

}  // namespace
}  // namespace plimbo
