/*
 * Checks parseInputReport on hand-built Wii Remote input reports: which WiimoteState fields it
 * fills, which kChange flags it sets, and which follow-up requests it returns for the caller to
 * send. Helpers build zero-filled reports of the exact length inputReportLength gives, memory-read
 * replies, and extension bytes scrambled by the same function the simulator uses. Several tests
 * feed one state through a sequence of reports, so later steps rely on the calibration and
 * extension type that earlier ones stored. The last tests cover truncated, over-long and unknown
 * reports, and the state helpers that keep dead zones.
 */
#include "wii/InputReportParser.h"

#include <gtest/gtest.h>

#include <vector>

#include "SimulatedWiimote.h"
#include "wii/WiimoteReports.h"

namespace plimbo {
namespace {

using testing::Bytes;
using testing::scrambleExtensionByte;

// Sized by inputReportLength, so the parser sees exactly the length it expects. from3 fills bytes
// from index 3 on, and at() throws std::out_of_range if it holds too many values.
Bytes report(std::uint8_t id, std::initializer_list<std::uint8_t> from3 = {}) {
    Bytes bytes(inputReportLength(id), 0);
    bytes[0] = id;
    std::size_t i = 3;
    for (std::uint8_t value : from3) {
        bytes.at(i++) = value;
    }
    return bytes;
}

InputReportResult parse(const Bytes& bytes, WiimoteState& state) {
    return parseInputReport(bytes, state);
}

// A 0x21 reply for `address` (low 16 bits) with plain data bytes.
Bytes readReply(std::uint16_t address, const std::vector<std::uint8_t>& data,
                std::uint8_t error = 0) {
    Bytes bytes = report(wiimote::kInReadReply);
    // Byte 3 carries the data length minus one in its high nibble and the error code in its low
    // nibble. For example, seven bytes with no error give 0x60.
    bytes[3] = static_cast<std::uint8_t>(((data.size() - 1) << 4) | error);
    // The address goes high byte first into bytes 4 and 5, and the data follows from byte 6.
    bytes[4] = static_cast<std::uint8_t>(address >> 8);
    bytes[5] = static_cast<std::uint8_t>(address);
    std::copy(data.begin(), data.end(), bytes.begin() + 6);
    return bytes;
}

// Encodes plain bytes the way the simulated remote encodes extension memory, so tests can write
// calibration and input values in readable form.
std::vector<std::uint8_t> scrambled(const std::vector<std::uint8_t>& plain) {
    std::vector<std::uint8_t> out;
    for (std::uint8_t value : plain) {
        out.push_back(scrambleExtensionByte(value));
    }
    return out;
}

TEST(WiimoteExtensionBytes, UnscramblingUndoesTheRemotesScrambling) {
    // All 256 values must round-trip. 0x00 scrambles to (0x00 - 0x17) ^ 0x17 = 0xE9 ^ 0x17 = 0xFE,
    // hence the check below.
    for (int value = 0; value < 256; ++value) {
        const auto byte = static_cast<std::uint8_t>(value);
        EXPECT_EQ(wiimote::unscrambleExtensionByte(scrambleExtensionByte(byte)), byte);
    }
    EXPECT_EQ(wiimote::unscrambleExtensionByte(0xFE), 0x00);
}

TEST(WiimoteInputReport, ButtonsWordIsLowByteFirstAndFlaggedOnlyOnChange) {
    WiimoteState state;
    Bytes bytes = report(wiimote::kInButtons);
    // Low byte 0x08 and high byte 0x80 set bits 3 and 15, the Up and Home buttons.
    bytes[1] = 0x08;
    bytes[2] = 0x80;
    InputReportResult result = parse(bytes, state);
    EXPECT_TRUE(result.handled);
    EXPECT_EQ(state.buttons, 0x8008);
    EXPECT_EQ(result.changed, kChangeButtons);
    EXPECT_STREQ(buttonName(3), "Up");
    EXPECT_STREQ(buttonName(15), "Home");
    // Feeding identical bytes again reports no change.
    EXPECT_EQ(parse(bytes, state).changed, 0u);
}

TEST(WiimoteInputReport, ExtendedInfraredGroups) {
    WiimoteState state;
    state.infrared.mode = IrCameraMode::Extended;
    Bytes bytes = report(wiimote::kInButtonsAccelIr);
    // Dot groups start at byte 6. Setting every byte to 0xFF marks every dot as unseen before dot
    // 0 is written.
    std::fill(bytes.begin() + 6, bytes.end(), 0xFF);
    bytes[6] = 0x40;
    bytes[7] = 0x80;
    // 0x62 carries y's high bits 01 in bits 6 to 7, x's high bits 10 in bits 4 to 5, and size 2.
    // That gives rawX 0x240 = 576 and rawY 0x180 = 384.
    bytes[8] = 0x62;
    InputReportResult result = parse(bytes, state);
    EXPECT_TRUE(result.changed & kChangeInfrared);
    const IrDot& dot = state.infrared.dots[0];
    EXPECT_TRUE(dot.found);
    EXPECT_EQ(dot.rawX, 0x240);
    EXPECT_EQ(dot.rawY, 0x180);
    EXPECT_EQ(dot.size, 2);
    // x is mirrored; y is not.
    EXPECT_FLOAT_EQ(dot.x, 1.0f - 576.0f / 1016.0f);
    EXPECT_FLOAT_EQ(dot.y, 384.0f / 760.0f);
    for (std::size_t i = 1; i < Infrared::kDots; ++i) {
        EXPECT_FALSE(state.infrared.dots[i].found) << i;
    }

    // All twelve bytes 0xFF: no dot is seen.
    std::fill(bytes.begin() + 6, bytes.end(), 0xFF);
    result = parse(bytes, state);
    // Losing dot 0 counts as an infrared change; parsing the same empty groups a third time does
    // not.
    EXPECT_TRUE(result.changed & kChangeInfrared);
    for (const IrDot& each : state.infrared.dots) {
        EXPECT_FALSE(each.found);
    }
    EXPECT_FALSE(parse(bytes, state).changed & kChangeInfrared);
}

TEST(WiimoteInputReport, InfraredIsReadOnlyInTheCamerasMode) {
    struct Case {
        std::uint8_t id;
        IrCameraMode mode;
        bool read;
    };
    // kInButtonsAccelIr is decoded only in Extended mode, and kInButtonsAccelIrExt only in Basic
    // mode. In every other pairing the dots stay unfound and no infrared flag is set.
    const Case cases[] = {
        {wiimote::kInButtonsAccelIr, IrCameraMode::Extended, true},
        {wiimote::kInButtonsAccelIr, IrCameraMode::Basic, false},
        {wiimote::kInButtonsAccelIr, IrCameraMode::Off, false},
        {wiimote::kInButtonsAccelIrExt, IrCameraMode::Basic, true},
        {wiimote::kInButtonsAccelIrExt, IrCameraMode::Extended, false},
    };
    for (const Case& c : cases) {
        WiimoteState state;
        state.infrared.mode = c.mode;
        const InputReportResult result = parse(report(c.id), state);  // zero bytes: dots at 0, 0
        // A found dot here shows that all-zero groups count as a seen dot, unlike all-0xFF groups.
        EXPECT_EQ(state.infrared.dots[0].found, c.read) << int(c.id) << " " << int(c.mode);
        EXPECT_EQ((result.changed & kChangeInfrared) != 0, c.read);
    }
}

TEST(WiimoteInputReport, BasicInfraredHasTwoDotsPerGroup) {
    WiimoteState state;
    state.infrared.mode = IrCameraMode::Basic;
    Bytes bytes = report(wiimote::kInButtonsAccelIrExt);
    // Two 5-byte groups, each holding two dots. The middle byte 0xE4 = 11 10 01 00 gives dot 0
    // high bits y 3 and x 2, and dot 1 high bits y 1 and x 0. So 0x10, 0x20 become 0x210, 0x320,
    // and 0x30, 0x40 become 0x030, 0x140.
    const std::uint8_t groups[10] = {0x10, 0x20, 0xE4, 0x30, 0x40, 0xFF, 0xFF, 0x00, 0xFF, 0xFF};
    std::copy(std::begin(groups), std::end(groups), bytes.begin() + 6);
    parse(bytes, state);
    const auto& dots = state.infrared.dots;
    EXPECT_TRUE(dots[0].found);
    EXPECT_EQ(dots[0].rawX, 0x210);
    EXPECT_EQ(dots[0].rawY, 0x320);
    EXPECT_TRUE(dots[1].found);
    EXPECT_EQ(dots[1].rawX, 0x030);
    EXPECT_EQ(dots[1].rawY, 0x140);
    // Basic groups carry no size, so it stays 0.
    EXPECT_EQ(dots[1].size, 0);
    // The second group's coordinate bytes are 0xFF, so neither of its dots is found even though
    // its shared byte is 0x00.
    EXPECT_FALSE(dots[2].found);
    EXPECT_FALSE(dots[3].found);
}

TEST(WiimoteInputReport, AccelerationIsCalibratedAndGivesTheOrientationNearOneG) {
    WiimoteState state;
    // Before the calibration arrives every axis reads 0, never a division by zero.
    parse(report(wiimote::kInButtonsAccel, {0x90, 0x70, 0x9A}), state);
    EXPECT_EQ(state.acceleration.x, 0.0f);
    EXPECT_EQ(state.acceleration.z, 0.0f);

    // Seven bytes at 0x0016: zero-g values 0x80 for x, y and z, one skipped byte, then one-g
    // values 0x9A.
    parse(readReply(0x0016, {0x80, 0x80, 0x80, 0x00, 0x9A, 0x9A, 0x9A}), state);
    EXPECT_EQ(state.calibration, (AccelerationCalibration{0x80, 0x80, 0x80, 0x9A, 0x9A, 0x9A}));

    // z reads (0x9A - 0x80) / (0x9A - 0x80) = 1 g with x and y at zero g, so the remote is level
    // and both angles are 0.
    InputReportResult result = parse(report(wiimote::kInButtonsAccel, {0x80, 0x80, 0x9A}), state);
    EXPECT_EQ(result.changed, kChangeAcceleration | kChangeOrientation);
    EXPECT_FLOAT_EQ(state.acceleration.z, 1.0f);
    EXPECT_FLOAT_EQ(state.acceleration.orientation.pitch, 0.0f);
    EXPECT_FLOAT_EQ(state.acceleration.orientation.roll, 0.0f);

    // Tilted by 30 degrees about y: x = sin 30 = 0.5 g, z = cos 30.
    parse(report(wiimote::kInButtonsAccel, {0x8D, 0x80, 0x96}), state);
    EXPECT_NEAR(state.acceleration.orientation.roll, 30.0f, 1.0f);
    // Upside down the angles pass 90 degrees.
    parse(report(wiimote::kInButtonsAccel, {0x80, 0x80, 0x66}), state);
    EXPECT_FLOAT_EQ(state.acceleration.orientation.pitch, 180.0f);
    EXPECT_EQ(state.acceleration.orientation.updateAge, 0u);

    // Two g (a shake): the orientation stays and ages.
    const Orientation before = state.acceleration.orientation;
    // 0xB4 is 52 above zero g, which is 2 g. Only the acceleration flag is set, and updateAge
    // counts the skipped orientation update.
    result = parse(report(wiimote::kInButtonsAccel, {0x80, 0x80, 0xB4}), state);
    EXPECT_EQ(result.changed, kChangeAcceleration);
    EXPECT_EQ(state.acceleration.orientation.pitch, before.pitch);
    EXPECT_EQ(state.acceleration.orientation.updateAge, 1u);
}

TEST(WiimoteInputReport, StatusReportsBatteryLedsAndExtensionChanges) {
    WiimoteState state;
    // Byte 3 is 0x12: LED field 1 in the high nibble plus extension bit 0x02. Byte 6, 0xC8, is the
    // battery value.
    InputReportResult result = parse(report(wiimote::kInStatus, {0x12, 0, 0, 0xC8}), state);
    EXPECT_TRUE(result.statusReport);
    EXPECT_EQ(result.changed, kChangeBattery | kChangeLeds);
    EXPECT_EQ(state.batteryRaw, 0xC8);
    EXPECT_EQ(state.batteryPercent, 100);
    EXPECT_EQ(state.leds, 1);
    EXPECT_TRUE(state.extensionConnected);
    // A newly seen extension asks for a write of 0x00 to 0x04A40040 and a two-byte read at
    // 0x04A400FE, the address the simulator answers with the extension id.
    ASSERT_EQ(result.followUpCount, 2u);
    EXPECT_EQ(result.followUps[0].kind, WiimoteFollowUp::Kind::WriteMemory);
    EXPECT_EQ(result.followUps[0].address, 0x04A40040u);
    EXPECT_EQ(result.followUps[0].value, 0x00);
    EXPECT_EQ(result.followUps[1].kind, WiimoteFollowUp::Kind::ReadMemory);
    EXPECT_EQ(result.followUps[1].address, 0x04A400FEu);
    EXPECT_EQ(result.followUps[1].length, 2);

    // The same status again changes nothing and asks for nothing.
    result = parse(report(wiimote::kInStatus, {0x12, 0, 0, 0xC8}), state);
    EXPECT_EQ(result.changed, 0u);
    EXPECT_EQ(result.followUpCount, 0u);

    state.extensionType = ExtensionType::Nunchuk;
    // Clearing bit 0x02 while a Nunchuk is known drops the type to None and asks for the report
    // mode to be restored.
    result = parse(report(wiimote::kInStatus, {0x10, 0, 0, 0xC8}), state);
    EXPECT_EQ(result.changed, kChangeExtensionDisconnected);
    EXPECT_EQ(state.extensionType, ExtensionType::None);
    ASSERT_EQ(result.followUpCount, 1u);
    EXPECT_EQ(result.followUps[0].kind, WiimoteFollowUp::Kind::RestoreReportMode);
}

TEST(WiimoteInputReport, ExtensionTypeReplies) {
    struct Case {
        std::uint8_t low, high;
        ExtensionType type;
        std::uint32_t changed;
        bool readsCalibration;
        bool stillConnected;
    };
    // low and high are the two bytes read at 0x04A400FE, low first. 0x34, 0x12 becomes the
    // unlisted type 0x1234, which is kept but triggers no follow-up.
    const Case cases[] = {
        {0xFE, 0xFE, ExtensionType::Nunchuk, 0, true, true},
        {0xFD, 0xFD, ExtensionType::ClassicController, 0, true, true},
        {0xFD, 0xFB, ExtensionType::GuitarController, 0, true, true},
        {0xFF, 0xFF, ExtensionType::PartiallyInserted, kChangeExtensionPartiallyInserted, false,
         false},
        {0x34, 0x12, static_cast<ExtensionType>(0x1234), 0, false, true},
    };
    for (const Case& c : cases) {
        WiimoteState state;
        state.extensionConnected = true;
        InputReportResult result = parse(readReply(0x00FE, {c.low, c.high}), state);
        EXPECT_EQ(state.extensionType, c.type) << int(c.low);
        EXPECT_EQ(result.changed, c.changed);
        EXPECT_EQ(state.extensionConnected, c.stillConnected);
        // Known types ask for sixteen calibration bytes at 0x04A40020. 0xFFFF instead clears
        // extensionConnected and requests a fresh status report.
        if (c.readsCalibration) {
            ASSERT_EQ(result.followUpCount, 1u);
            EXPECT_EQ(result.followUps[0].kind, WiimoteFollowUp::Kind::ReadMemory);
            EXPECT_EQ(result.followUps[0].address, 0x04A40020u);
            EXPECT_EQ(result.followUps[0].length, 16);
            // The same type again is not news.
            EXPECT_EQ(parse(readReply(0x00FE, {c.low, c.high}), state).followUpCount, 0u);
        } else if (c.type == ExtensionType::PartiallyInserted) {
            ASSERT_EQ(result.followUpCount, 1u);
            EXPECT_EQ(result.followUps[0].kind, WiimoteFollowUp::Kind::RequestStatus);
        } else {
            EXPECT_EQ(result.followUpCount, 0u);
        }
    }
}

TEST(WiimoteInputReport, ReadErrorsLeaveTheStateAlone) {
    // A nonzero error nibble leaves the calibration at its default, whatever data follows.
    for (std::uint8_t error : {0x08, 0x07, 0x01}) {
        WiimoteState state;
        parse(readReply(0x0016, {1, 2, 3, 4, 5, 6, 7}, error), state);
        EXPECT_EQ(state.calibration, AccelerationCalibration{}) << int(error);
    }
}

// Nunchuk calibration: zero g 0x80, one g 0xB3 on each axis; stick 0x20..0xE0
// with the centre at 0x80.
const std::vector<std::uint8_t> kNunchukCalibration = {
    0x80, 0x80, 0x80, 0x00, 0xB3, 0xB3, 0xB3, 0x00, 0xE0, 0x20, 0x80, 0xE0, 0x20, 0x80, 0x00, 0x00};

TEST(WiimoteInputReport, NunchukWithCalibrationAndDeadZone) {
    WiimoteState state;
    state.extensionType = ExtensionType::Nunchuk;
    // Calibration replies arrive at address 0x0020, scrambled. Storing one sets the calibrated
    // flag and asks for the report mode to be restored.
    InputReportResult result = parse(readReply(0x0020, scrambled(kNunchukCalibration)), state);
    EXPECT_EQ(result.changed, kChangeNunchukCalibrated);
    ASSERT_EQ(result.followUpCount, 1u);
    EXPECT_EQ(result.followUps[0].kind, WiimoteFollowUp::Kind::RestoreReportMode);
    EXPECT_EQ(state.nunchuk.calibration,
              (AccelerationCalibration{0x80, 0x80, 0x80, 0xB3, 0xB3, 0xB3}));

    Bytes bytes = report(wiimote::kInButtonsAccelExt);
    // Stick bytes 0xB0, 0x50; acceleration 0x80, 0x80, 0xB3; the last byte 0x01 yields c set and z
    // clear in the parsed state.
    const auto ext = scrambled({0xB0, 0x50, 0x80, 0x80, 0xB3, 0x01});
    std::copy(ext.begin(), ext.end(), bytes.begin() + 6);
    result = parse(bytes, state);
    // 0x3C00 masks the four Nunchuk flags, so other flags in the result do not affect the check.
    EXPECT_EQ(result.changed & 0x3C00u, kChangeNunchukButtons | kChangeNunchukAcceleration |
                                            kChangeNunchukOrientation | kChangeNunchukJoystick);
    const Nunchuk& nunchuk = state.nunchuk;
    EXPECT_EQ(nunchuk.joystick.rawX, 0xB0);
    // x is 2 * (0xB0 - 0x80) / (0xE0 - 0x20) = 96 / 192 = 0.5, and y is 2 * (0x50 - 0x80) / 192 =
    // -0.5.
    EXPECT_FLOAT_EQ(nunchuk.joystick.x, 0.5f);
    EXPECT_FLOAT_EQ(nunchuk.joystick.y, -0.5f);
    EXPECT_FLOAT_EQ(nunchuk.acceleration.z, 1.0f);
    EXPECT_TRUE(nunchuk.c);
    EXPECT_FALSE(nunchuk.z);

    // A dead zone of 0.25 rescales what lies beyond it and zeroes what lies within.
    state.nunchuk.joystick.deadZoneX = 0.25f;
    state.nunchuk.joystick.deadZoneY = 0.75f;
    parse(bytes, state);
    // x becomes (0.5 - 0.25) / (1 - 0.25) = 1/3. y's magnitude 0.5 is inside 0.75, so it becomes
    // 0.
    EXPECT_FLOAT_EQ(state.nunchuk.joystick.x, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(state.nunchuk.joystick.y, 0.0f);
}

TEST(WiimoteInputReport, ClassicControllerWithCalibration) {
    WiimoteState state;
    state.extensionType = ExtensionType::ClassicController;
    const std::vector<std::uint8_t> calibration = {0xFC, 0x00, 0x80, 0xFC, 0x00, 0x80, 0xF8, 0x00,
                                                   0x80, 0xF8, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(parse(readReply(0x0020, scrambled(calibration)), state).changed,
              kChangeClassicCalibrated);
    // Left stick bytes 0xFC, 0x00, 0x80 give max 63, min 0 and centre 32 (top six bits). Right
    // stick bytes 0xF8, 0x00, 0x80 give 31, 0 and 16 (top five bits).
    EXPECT_EQ(state.classic.leftCalibration, (JoystickCalibration{63, 0, 32, 63, 0, 32}));
    EXPECT_EQ(state.classic.rightCalibration, (JoystickCalibration{31, 0, 16, 31, 0, 16}));
    EXPECT_EQ(state.classic.triggerMax, 31);

    // Left stick (48, 16), right stick (24, 8), triggers 21 and 7, A and Plus pressed.
    Bytes bytes = report(wiimote::kInButtonsAccelIrExt);
    const auto ext = scrambled({0xF0, 0x10, 0x48, 0xA7, 0xFB, 0xEF});
    // In this report the classic bytes start at index 16, after the ten infrared bytes from index
    // 6.
    std::copy(ext.begin(), ext.end(), bytes.begin() + 16);
    const InputReportResult result = parse(bytes, state);
    EXPECT_EQ(result.changed & 0x78000u, kChangeClassicButtons | kChangeClassicLeftJoystick |
                                             kChangeClassicRightJoystick | kChangeClassicTriggers);
    const ClassicController& classic = state.classic;
    // Bits 12 and 2 are A and Plus.
    EXPECT_EQ(classic.buttons, 0x1004);
    EXPECT_STREQ(classicButtonName(12), "A");
    EXPECT_STREQ(classicButtonName(2), "Plus");
    EXPECT_EQ(classic.left.rawX, 48);
    EXPECT_EQ(classic.left.rawY, 16);
    EXPECT_EQ(classic.right.rawX, 24);
    EXPECT_EQ(classic.right.rawY, 8);
    // Left x is 2 * (48 - 32) / (63 - 0) = 32/63 and right x is 2 * (24 - 16) / 31 = 16/31. The y
    // values are the negatives, for raw 16 and 8.
    EXPECT_FLOAT_EQ(classic.left.x, 32.0f / 63.0f);
    EXPECT_FLOAT_EQ(classic.left.y, -32.0f / 63.0f);
    EXPECT_FLOAT_EQ(classic.right.x, 16.0f / 31.0f);
    EXPECT_FLOAT_EQ(classic.right.y, -16.0f / 31.0f);
    EXPECT_EQ(classic.triggerLeftRaw, 21);
    EXPECT_EQ(classic.triggerRightRaw, 7);
    // Triggers scale by triggerMax, 31.
    EXPECT_FLOAT_EQ(classic.triggerLeft, 21.0f / 31.0f);
    EXPECT_FLOAT_EQ(classic.triggerRight, 7.0f / 31.0f);
}

TEST(WiimoteInputReport, ExtensionBytesWithoutAKnownExtensionAreIgnored) {
    WiimoteState state;
    Bytes bytes = report(wiimote::kInButtonsAccelExt);
    std::fill(bytes.begin() + 6, bytes.end(), 0x55);
    const InputReportResult result = parse(bytes, state);
    // With no extension type, only the acceleration and orientation flags may be set, and the 0x55
    // bytes leave both extension records at their defaults.
    EXPECT_EQ(result.changed & ~(kChangeAcceleration | kChangeOrientation), 0u);
    EXPECT_EQ(state.nunchuk, Nunchuk{});
    EXPECT_EQ(state.classic, ClassicController{});
}

TEST(WiimoteInputReport, ShortUnknownAndEmptyReportsChangeNothing) {
    WiimoteState start;
    start.infrared.mode = IrCameraMode::Extended;
    start.extensionType = ExtensionType::Nunchuk;
    for (std::uint8_t id : {0x20, 0x21, 0x30, 0x31, 0x33, 0x35, 0x37}) {
        Bytes full(inputReportLength(id), 0x5A);
        full[0] = id;
        // Every prefix shorter than the full length, down to zero bytes, must be refused with no
        // flags and no state change.
        for (std::size_t cut = 0; cut < full.size(); ++cut) {
            WiimoteState state = start;
            const InputReportResult result =
                parseInputReport(std::span<const std::uint8_t>(full).first(cut), state);
            EXPECT_FALSE(result.handled) << int(id) << " cut to " << cut;
            EXPECT_EQ(result.changed, 0u);
            EXPECT_EQ(state, start);
        }
        // Bytes past the report's length are not read.
        Bytes longer = full;
        // Padding to 40 bytes must give the same state as the exact length.
        longer.resize(40, 0x11);
        WiimoteState fromFull = start, fromLonger = start;
        EXPECT_TRUE(parse(full, fromFull).handled);
        EXPECT_TRUE(parse(longer, fromLonger).handled);
        EXPECT_EQ(fromFull, fromLonger) << int(id);
    }
    // Every id whose length is 0 is unknown and must be refused even with 22 bytes present.
    for (int id = 0; id < 256; ++id) {
        if (inputReportLength(static_cast<std::uint8_t>(id)) != 0) {
            continue;
        }
        WiimoteState state = start;
        Bytes bytes(22, 0x5A);
        bytes[0] = static_cast<std::uint8_t>(id);
        EXPECT_FALSE(parse(bytes, state).handled);
        EXPECT_EQ(state, start);
    }
}

TEST(WiimoteStateRecord, ClearAndCopyKeepTheDeadZones) {
    WiimoteState state;
    state.buttons = 0x1234;
    state.nunchuk.joystick.deadZoneX = 0.1f;
    state.classic.right.deadZoneY = 0.2f;
    // Clearing resets everything except the dead zones.
    clearKeepingDeadZones(state);
    EXPECT_EQ(state.buttons, 0);
    EXPECT_EQ(state.nunchuk.joystick.deadZoneX, 0.1f);
    EXPECT_EQ(state.classic.right.deadZoneY, 0.2f);

    WiimoteState source;
    source.buttons = 0x0008;
    source.nunchuk.joystick.deadZoneX = 0.9f;
    // Copying takes source's buttons but keeps the destination's dead zone 0.1 over source's 0.9.
    copyKeepingDeadZones(state, source);
    EXPECT_EQ(state.buttons, 0x0008);
    EXPECT_EQ(state.nunchuk.joystick.deadZoneX, 0.1f);
}

}  // namespace
}  // namespace plimbo
