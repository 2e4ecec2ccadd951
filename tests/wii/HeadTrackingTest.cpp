/*
 * Drives a WiiRemoteControl against a SimulatedWiimote and a ScaledTimer, through connection,
 * camera set-up and head tracking from infrared dots. Tests build camera input reports with
 * irReport and hand them to the simulator with push. showDots then polls the tracker until the
 * expected number of dots shows up, so each assertion runs only after the tracker has taken the
 * report in. The fixture's members are declared in the order the tracker depends on them.
 */
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <thread>
#include <vector>

#include "ScaledTimer.h"
#include "SimulatedWiimote.h"
#include "wii/WiiRemoteControl.h"

namespace plimbo {
namespace {

using testing::Bytes;
using testing::ScaledTimer;
using testing::SimulatedWiimote;
using Sent = SimulatedWiimote::Sent;

// One camera dot in raw sensor units. When packed, x and y are each split into a low byte and two
// high bits.
struct CameraDot {
    int x, y, size;
};

// A 0x33 report with the given dots in extended-mode groups; the rest of the
// four groups are 0xFF (not seen).
Bytes irReport(const std::vector<CameraDot>& dots) {
    // Eighteen bytes: the id, two button bytes, three accelerometer bytes at 0x80, then four
    // 3-byte dot groups from index 6 that stay 0xFF unless a dot fills them.
    Bytes report(18, 0xFF);
    report[0] = 0x33;
    report[1] = report[2] = 0x00;
    report[3] = report[4] = report[5] = 0x80;
    for (std::size_t i = 0; i < dots.size(); ++i) {
        const CameraDot& d = dots[i];
        // Packs one dot per group. For {620, 380, 4} the bytes are 0x6C, 0x7C and 0x64: y's high
        // bits 1 land in bits 6 to 7, x's high bits 2 in bits 4 to 5, and the size in the low
        // nibble.
        report[6 + 3 * i] = static_cast<std::uint8_t>(d.x & 0xFF);
        report[7 + 3 * i] = static_cast<std::uint8_t>(d.y & 0xFF);
        report[8 + 3 * i] =
            static_cast<std::uint8_t>(((d.y >> 8) << 6) | ((d.x >> 8) << 4) | (d.size & 0x0F));
    }
    return report;
}

class HeadTrackingTest : public ::testing::Test {
  protected:
    // Pushes the report and polls until the tracker shows `found` dots.
    bool showDots(const std::vector<CameraDot>& dots, std::size_t found) {
        remote.push(irReport(dots));
        // The five-second deadline is in real time, apart from the ScaledTimer, so a tracker that
        // never shows the count makes the caller's ASSERT fail instead of hanging.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            // Every poll must succeed while connected. Dots are counted across all NumDots slots,
            // since dotAt tells whether each slot is currently found.
            EXPECT_TRUE(tracker.poll());
            std::size_t count = 0;
            for (std::size_t i = 0; i < WiiRemoteControl::NumDots; ++i) {
                WiiRemoteControl::Dot dot;
                count += tracker.dotAt(i, dot) ? 1 : 0;
            }
            // Only an exact count returns, so after a report with fewer dots this keeps polling
            // until the leftover dots are gone.
            if (count == found) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // remote and timer are declared before tracker, so they are constructed before it and
    // destroyed after it.
    SimulatedWiimote remote;
    ScaledTimer timer;
    WiiRemoteControl tracker{remote, timer};
};

TEST_F(HeadTrackingTest, ConnectingLightsLedOneAndStartsTheCameraInExtendedMode) {
    // Asserted rather than expected, because everything below reads the writes made during
    // connect.
    ASSERT_EQ(tracker.connect(), WiiRemoteControl::ConnectResult::Connected);
    EXPECT_TRUE(tracker.connected());
    EXPECT_EQ(tracker.remote().reportMode(), 0x33);
    // The simulator keeps the high nibble of the LED report's second byte, so the 0x10 written for
    // LED one reads back as 0x01.
    EXPECT_EQ(remote.leds(), 0x01);

    const std::vector<Sent> sent = remote.sent();
    // Starts at sent.size() as a not-found marker, and the loop keeps the last LED write. The
    // ASSERT below fails both when none was seen and when fewer than seven writes follow it.
    std::size_t led = sent.size();
    for (std::size_t i = 0; i < sent.size(); ++i) {
        if (sent[i].bytes[0] == 0x11 && sent[i].bytes[1] == 0x10) {
            led = i;
        }
    }
    ASSERT_LT(led + 7, sent.size());
    const std::vector<Bytes> expected = {
        {0x13, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00},  // camera clock on
        {0x1A, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00},  // camera on
        {0x16, 0x04, 0xB0, 0x00, 0x30, 0x01, 0x08},
        {0x16, 0x04, 0xB0, 0x00, 0x00, 0x09, 0x00},
        {0x16, 0x04, 0xB0, 0x00, 0x1A, 0x02, 0x40},
        {0x16, 0x04, 0xB0, 0x00, 0x33, 0x01, 0x03},  // extended mode
        {0x12, 0x00, 0x33, 0x00, 0x00, 0x00, 0x00},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Compares only the first seven bytes of each write, in order, right after the LED write.
        EXPECT_EQ(Bytes(sent[led + 1 + i].bytes.begin(), sent[led + 1 + i].bytes.begin() + 7),
                  expected[i])
            << i;
    }
    // These two bytes lie past the compared prefix of the fourth write after the LED report.
    EXPECT_EQ(sent[led + 4].bytes[12], 0x90);
    EXPECT_EQ(sent[led + 4].bytes[14], 0xC0);

    tracker.disconnect();
    EXPECT_FALSE(tracker.connected());
    // After disconnect, poll returns false. The simulator's count drops to 0 because each
    // SimulatedConnection decrements it when destroyed.
    EXPECT_FALSE(tracker.poll());
    EXPECT_EQ(remote.openConnections(), 0);
}

TEST_F(HeadTrackingTest, HeadPositionFromTwoDots) {
    ASSERT_EQ(tracker.connect(), WiiRemoteControl::ConnectResult::Connected);
    ViewerSettings settings;  // LEDs 135 mm apart, picture 305 mm high, 30 degrees, 200, 600
    tracker.applySettings(settings);

    // Both dots lie on the same row, 220 raw units apart.
    ASSERT_TRUE(showDots({{400, 380, 3}, {620, 380, 4}}, 2));
    WiiRemoteControl::Dot dot;
    EXPECT_TRUE(tracker.dotAt(1, dot));
    EXPECT_EQ(dot.x, 620);
    EXPECT_EQ(dot.y, 380);
    EXPECT_EQ(dot.size, 4);
    std::array<WiiRemoteControl::Dot, 2> pair;
    // Succeeds only when exactly two dots are found, returning them in slot order.
    ASSERT_TRUE(tracker.twoDots(pair));
    EXPECT_EQ(pair[0].x, 400);

    float x = 0, y = 0, z = 0;
    ASSERT_TRUE(tracker.headPosition(x, y, z));
    // About 2.92240 picture heights away, rotated by -30 degrees about x and
    // shifted by (0, -200/305, 600/305).
    EXPECT_FLOAT_EQ(x, 0.0040161777f);
    EXPECT_FLOAT_EQ(y, 0.80546165f);
    EXPECT_FLOAT_EQ(z, 4.4980845f);

    // Three dots, or one, give no position and leave the outputs alone.
    for (const std::vector<CameraDot>& dots : std::vector<std::vector<CameraDot>>{
             {{100, 100, 1}, {200, 100, 1}, {300, 100, 1}}, {{100, 100, 1}}}) {
        // The counts go 3 and then 1, so this wait also shows that the dots left over from the
        // three-dot report get cleared.
        ASSERT_TRUE(showDots(dots, dots.size()));
        float ox = -1, oy = -1, oz = -1;
        EXPECT_FALSE(tracker.headPosition(ox, oy, oz)) << dots.size();
        EXPECT_EQ(ox, -1.0f);
        EXPECT_FALSE(tracker.twoDots(pair));
    }

    // Dots that vanish keep their last coordinates.
    ASSERT_TRUE(showDots({}, 0));
    // dot still held x 620 from dotAt(1, ...) above. Reading 100 shows that dotAt fills in slot
    // 0's last coordinates even while returning false.
    EXPECT_FALSE(tracker.dotAt(0, dot));
    EXPECT_EQ(dot.x, 100);
}

}  // namespace
}  // namespace plimbo
