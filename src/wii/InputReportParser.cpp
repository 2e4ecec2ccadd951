/*
 * Decodes the remote's input reports into a WiimoteState and reports what changed.
 * parseInputReport checks the report's fixed length from inputReportLength and updates the
 * buttons. It hands status reports and memory-read replies to their own parsers; for the other
 * kinds it updates the accelerometer, the infrared dots and the extension in place. Each step
 * compares new values with the stored ones to set change flags, and any device commands it needs
 * are returned as follow-ups in the result rather than sent. An extension is set up across a
 * status report, a type reply and a calibration reply, so reports must be parsed in arrival order
 * against the same state.
 */
#include "wii/InputReportParser.h"

#include <cmath>
#include <limits>

#include "wii/WiimoteLog.h"
#include "wii/WiimoteReports.h"

namespace plimbo {
namespace {

using namespace wiimote;

constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979323846;
// Bounds on the squared length, in g², for taking a reading as gravity alone: lengths from about
// 0.89 g to 1.10 g. A remote being shaken therefore gets no orientation update.
constexpr float kOrientationMinSquared = 0.8f;
constexpr float kOrientationMaxSquared = 1.2f;

void addFollowUp(InputReportResult& result, const WiimoteFollowUp& followUp) {
    // When the list is full, the follow-up is dropped silently, so the count never exceeds the
    // array size.
    if (result.followUpCount < result.followUps.size()) {
        result.followUps[result.followUpCount++] = followUp;
    }
}

// (raw - zero) / (one - zero); an uncalibrated axis (one == zero) reads 0
// rather than a division by zero.
float calibrated(std::uint8_t raw, std::uint8_t zero, std::uint8_t one) {
    if (one == zero) {
        return 0.0f;
    }
    // Signed arithmetic: raw 0x70 with zero 0x80 and one 0x9A gives -16 / 26 ≈ -0.615.
    return static_cast<float>(static_cast<int>(raw) - zero) / static_cast<float>(one - zero);
}

float degrees(float radians) {
    return static_cast<float>(radians * kDegreesPerRadian);
}

float arcsine(float value) {
    // Clamped because a normalised component can round just past 1, where asin would return NaN.
    return std::asin(value < -1.0f ? -1.0f : (value > 1.0f ? 1.0f : value));
}

// Pitch and roll from the arcsines of y and x; an upside-down reading (z < 0)
// mirrors them past +-90 degrees.
float uprightAngle(float angle, float z) {
    if (z >= 0.0f) {
        return angle;
    }
    // With z < 0, 30 degrees becomes 150 and -30 becomes -150, so the result stays within -180 to
    // 180.
    return angle >= 0.0f ? 180.0f - angle : -180.0f - angle;
}

// Updates raw, calibrated and, when the reading is close to one g, the
// orientation. Returns the change flags.
std::uint32_t updateAcceleration(Acceleration& acceleration,
                                 const AccelerationCalibration& calibration, std::uint8_t rawX,
                                 std::uint8_t rawY, std::uint8_t rawZ, std::uint32_t accelFlag,
                                 std::uint32_t orientationFlag) {
    std::uint32_t changed = 0;
    // Compared before the stores below overwrite the previous raw values.
    if (rawX != acceleration.rawX || rawY != acceleration.rawY || rawZ != acceleration.rawZ) {
        changed |= accelFlag;
    }
    acceleration.rawX = rawX;
    acceleration.rawY = rawY;
    acceleration.rawZ = rawZ;
    acceleration.x = calibrated(rawX, calibration.zeroX, calibration.oneX);
    acceleration.y = calibrated(rawY, calibration.zeroY, calibration.oneY);
    acceleration.z = calibrated(rawZ, calibration.zeroZ, calibration.oneZ);

    Orientation& orientation = acceleration.orientation;
    const float squared = acceleration.x * acceleration.x + acceleration.y * acceleration.y +
                          acceleration.z * acceleration.z;
    // Outside the window the old orientation is kept and only its age grows.
    if (squared >= kOrientationMinSquared && squared <= kOrientationMaxSquared) {
        const float length = std::sqrt(squared);
        Orientation next;
        next.x = acceleration.x / length;
        next.y = acceleration.y / length;
        next.z = acceleration.z / length;
        next.pitch = uprightAngle(degrees(arcsine(next.y)), next.z);
        next.roll = uprightAngle(degrees(arcsine(next.x)), next.z);
        next.updateAge = 0;
        // updateAge is left out of the comparison, so a refreshed but identical orientation raises
        // no flag.
        if (next.x != orientation.x || next.y != orientation.y || next.z != orientation.z ||
            next.pitch != orientation.pitch || next.roll != orientation.roll) {
            changed |= orientationFlag;
        }
        orientation = next;
    } else if (orientation.updateAge < std::numeric_limits<std::uint32_t>::max()) {
        ++orientation.updateAge;
    }
    return changed;
}

void setDot(IrDot& dot, int rawX, int rawY, int size) {
    dot.found = true;
    dot.rawX = rawX;
    dot.rawY = rawY;
    // The x axis is mirrored: raw 0 gives 1.0 and raw 508 gives 0.5; y is not mirrored.
    dot.x = 1.0f - static_cast<float>(rawX) / 1016.0f;
    dot.y = static_cast<float>(rawY) / 760.0f;
    dot.size = size;
}

// Four 3-byte groups: x low, y low, then y high (bits 7-6), x high (5-4) and
// the size (3-0). A group of three 0xFF bytes is a dot the camera does not see.
void parseExtendedIr(std::span<const std::uint8_t, 12> bytes, Infrared& infrared) {
    for (std::size_t i = 0; i < Infrared::kDots; ++i) {
        const std::uint8_t b0 = bytes[3 * i], b1 = bytes[3 * i + 1], b2 = bytes[3 * i + 2];
        IrDot& dot = infrared.dots[i];
        if (b0 == 0xFF && b1 == 0xFF && b2 == 0xFF) {
            // An unseen dot keeps its last coordinates; only found is cleared.
            dot.found = false;
            continue;
        }
        // The high bits land just above the low byte. With b0 0x10, b1 0x20 and b2 0x5A: x = 0x10
        // + 0x100 = 272, y = 0x20 + 0x100 = 288, size 10.
        setDot(dot, b0 + ((b2 & 0x30) << 4), b1 + ((b2 & 0xC0) << 2), b2 & 0x0F);
    }
}

// Two 5-byte groups of two dots each: x1, y1, the shared high bits, x2, y2.
void parseBasicIr(std::span<const std::uint8_t, 10> bytes, Infrared& infrared) {
    for (std::size_t pair = 0; pair < 2; ++pair) {
        const std::uint8_t* g = bytes.data() + 5 * pair;
        IrDot& first = infrared.dots[2 * pair];
        IrDot& second = infrared.dots[2 * pair + 1];
        // Visibility is judged from the dot's own two low bytes; the shared byte is not checked.
        if (g[0] == 0xFF && g[1] == 0xFF) {
            first.found = false;
        } else {
            // Basic reports carry no size, so the size is 0.
            setDot(first, g[0] + ((g[2] & 0x30) << 4), g[1] + ((g[2] & 0xC0) << 2), 0);
        }
        if (g[3] == 0xFF && g[4] == 0xFF) {
            second.found = false;
        } else {
            // The second dot's high bits come from the shared byte's low nibble: bits 1-0 for x,
            // bits 3-2 for y.
            setDot(second, g[3] + ((g[2] & 0x03) << 8), g[4] + ((g[2] & 0x0C) << 6), 0);
        }
    }
}

// 2 (raw - centre) / (max - min), left as it was while the stick has no
// calibration; then the dead zone.
void updateStickAxis(float& value, std::uint8_t raw, std::uint8_t max, std::uint8_t min,
                     std::uint8_t centre, float deadZone) {
    // A max of 0, or max equal to min, means no calibration yet, and the value keeps whatever it
    // held.
    if (max == 0 || max == min) {
        return;
    }
    // Raw 200, centre 128, max 224 and min 32 give 2 × 72 / 192 = 0.75.
    float v = 2.0f * static_cast<float>(static_cast<int>(raw) - centre) /
              static_cast<float>(static_cast<int>(max) - min);
    // A dead zone outside (0, 1] is ignored. Inside that range, values within the zone become 0
    // and the rest are rescaled so the zone's edge maps to 0: 0.75 with a 0.1 zone gives 0.65 /
    // 0.9 ≈ 0.722. A zone of exactly 1 zeroes every value and never divides by zero.
    if (deadZone > 0.0f && deadZone <= 1.0f) {
        if (std::fabs(v) <= deadZone || deadZone == 1.0f) {
            v = 0.0f;
        } else {
            v = (v - deadZone * (v < 0.0f ? -1.0f : 1.0f)) / (1.0f - deadZone);
        }
    }
    value = v;
}

void updateJoystick(Joystick& stick, const JoystickCalibration& calibration, std::uint8_t rawX,
                    std::uint8_t rawY) {
    stick.rawX = rawX;
    stick.rawY = rawY;
    updateStickAxis(stick.x, rawX, calibration.maxX, calibration.minX, calibration.centreX,
                    stick.deadZoneX);
    updateStickAxis(stick.y, rawY, calibration.maxY, calibration.minY, calibration.centreY,
                    stick.deadZoneY);
}

float triggerValue(std::uint8_t raw, std::uint8_t min, std::uint8_t max) {
    if (max == min) {
        return 0.0f;
    }
    // Divides raw by the range without subtracting min. With the 0 to 31 range a calibration reply
    // sets, raw 31 gives 1.0 and raw 15 about 0.48.
    return static_cast<float>(raw) / static_cast<float>(static_cast<int>(max) - min);
}

bool isClassicLike(ExtensionType type) {
    return type == ExtensionType::ClassicController || type == ExtensionType::GuitarController;
}

std::uint32_t parseExtension(std::span<const std::uint8_t, 6> scrambled, WiimoteState& state) {
    std::uint8_t e[6];
    for (std::size_t i = 0; i < 6; ++i) {
        e[i] = unscrambleExtensionByte(scrambled[i]);
    }
    std::uint32_t changed = 0;
    if (state.extensionType == ExtensionType::Nunchuk) {
        Nunchuk& nunchuk = state.nunchuk;
        // Checked before updateJoystick replaces the stored raw values.
        if (e[0] != nunchuk.joystick.rawX || e[1] != nunchuk.joystick.rawY) {
            changed |= kChangeNunchukJoystick;
        }
        updateJoystick(nunchuk.joystick, nunchuk.joystickCalibration, e[0], e[1]);
        changed |= updateAcceleration(nunchuk.acceleration, nunchuk.calibration, e[2], e[3], e[4],
                                      kChangeNunchukAcceleration, kChangeNunchukOrientation);
        // Buttons are active low: a clear bit means pressed.
        const bool c = (e[5] & 0x02) == 0;
        const bool z = (e[5] & 0x01) == 0;
        if (c != nunchuk.c || z != nunchuk.z) {
            changed |= kChangeNunchukButtons;
        }
        nunchuk.c = c;
        nunchuk.z = z;
    } else if (isClassicLike(state.extensionType)) {
        ClassicController& classic = state.classic;
        // Also active low, so the bytes are inverted; e[4] gives the low byte and e[5] the high
        // byte.
        const auto buttons = static_cast<std::uint16_t>(~(e[4] | (e[5] << 8)));
        if (buttons != classic.buttons) {
            changed |= kChangeClassicButtons;
        }
        classic.buttons = buttons;

        // The left stick axes are 6 bits, 0 to 63.
        const auto leftX = static_cast<std::uint8_t>(e[0] & 0x3F);
        const auto leftY = static_cast<std::uint8_t>(e[1] & 0x3F);
        if (leftX != classic.left.rawX || leftY != classic.left.rawY) {
            changed |= kChangeClassicLeftJoystick;
        }
        updateJoystick(classic.left, classic.leftCalibration, leftX, leftY);

        // Right x is 5 bits gathered from three bytes: e[0] bits 7-6 become bits 4-3, e[1] bits
        // 7-6 become bits 2-1, and e[2] bit 7 becomes bit 0. With e[0] 0xC0, e[1] 0x40 and e[2]
        // 0x80 this gives 24 + 2 + 1 = 27.
        const auto rightX =
            static_cast<std::uint8_t>(((e[0] >> 6) << 3) + ((e[1] >> 6) << 1) + (e[2] >> 7));
        const auto rightY = static_cast<std::uint8_t>(e[2] & 0x1F);
        if (rightX != classic.right.rawX || rightY != classic.right.rawY) {
            changed |= kChangeClassicRightJoystick;
        }
        updateJoystick(classic.right, classic.rightCalibration, rightX, rightY);

        // Left trigger: e[2] bits 6-5 become bits 4-3 and e[3] bits 7-5 become bits 2-0. Both
        // triggers are 5 bits.
        const auto triggerLeft = static_cast<std::uint8_t>(((e[2] & 0x60) >> 2) + (e[3] >> 5));
        const auto triggerRight = static_cast<std::uint8_t>(e[3] & 0x1F);
        if (triggerLeft != classic.triggerLeftRaw || triggerRight != classic.triggerRightRaw) {
            changed |= kChangeClassicTriggers;
        }
        classic.triggerLeftRaw = triggerLeft;
        classic.triggerRightRaw = triggerRight;
        classic.triggerLeft = triggerValue(triggerLeft, classic.triggerMin, classic.triggerMax);
        classic.triggerRight = triggerValue(triggerRight, classic.triggerMin, classic.triggerMax);
    }
    return changed;
}

void parseStatus(std::span<const std::uint8_t> r, WiimoteState& state, InputReportResult& result) {
    // Byte 6 is the battery level; the percent is half the raw value, so raw 200 reads 100.
    if (r[6] != state.batteryRaw) {
        result.changed |= kChangeBattery;
    }
    state.batteryRaw = r[6];
    state.batteryPercent = static_cast<std::uint8_t>(r[6] / 2);

    // The high nibble of byte 3 holds the LEDs, and bit 1 of the same byte says an extension is
    // present.
    const auto leds = static_cast<std::uint8_t>(r[3] >> 4);
    if (leds != state.leds) {
        result.changed |= kChangeLeds;
    }
    state.leds = leds;

    const bool extension = (r[3] & 0x02) != 0;
    // Only transitions act. On connect, one byte 0x00 is written to the init address and the
    // 2-byte type is read; parseReadReply handles that reply. On disconnect, the type is cleared
    // and the report mode restored.
    if (extension && !state.extensionConnected) {
        wiimoteLog("WiiRemote : Extension connected:\n");
        addFollowUp(result, {WiimoteFollowUp::Kind::WriteMemory, kAddressExtensionInit, 1, 0x00});
        addFollowUp(result, {WiimoteFollowUp::Kind::ReadMemory, kAddressExtensionType, 2, 0});
    } else if (!extension && state.extensionConnected) {
        wiimoteLog("WiiRemote : Extension disconnected.\n");
        state.extensionType = ExtensionType::None;
        addFollowUp(result, {WiimoteFollowUp::Kind::RestoreReportMode, 0, 0, 0});
        result.changed |= kChangeExtensionDisconnected;
    }
    state.extensionConnected = extension;
    result.statusReport = true;
}

void parseExtensionCalibration(std::span<const std::uint8_t, 16> scrambled, WiimoteState& state,
                               InputReportResult& result) {
    std::uint8_t c[16];
    for (std::size_t i = 0; i < 16; ++i) {
        c[i] = unscrambleExtensionByte(scrambled[i]);
    }
    if (state.extensionType == ExtensionType::Nunchuk) {
        Nunchuk& nunchuk = state.nunchuk;
        // The accelerometer calibration takes bytes 0-2 and 4-6, skipping byte 3; the stick
        // calibration takes bytes 8-13.
        nunchuk.calibration = {c[0], c[1], c[2], c[4], c[5], c[6]};
        nunchuk.joystickCalibration = {c[8], c[9], c[10], c[11], c[12], c[13]};
        result.changed |= kChangeNunchukCalibrated;
    } else if (isClassicLike(state.extensionType)) {
        ClassicController& classic = state.classic;
        // The shifts scale the 8-bit calibration bytes down to the stick widths: by 2 for the
        // 6-bit left stick, by 3 for the 5-bit right stick.
        const auto left = [&](std::size_t i) { return static_cast<std::uint8_t>(c[i] >> 2); };
        const auto right = [&](std::size_t i) { return static_cast<std::uint8_t>(c[i] >> 3); };
        classic.leftCalibration = {left(0), left(1), left(2), left(3), left(4), left(5)};
        classic.rightCalibration = {right(6), right(7), right(8), right(9), right(10), right(11)};
        // The triggers are 5 bits, so their range is fixed at 0 to 31 rather than read.
        classic.triggerMin = 0;
        classic.triggerMax = 31;
        result.changed |= kChangeClassicCalibrated;
    }
    // Requested for every extension type, which ends the setup sequence.
    addFollowUp(result, {WiimoteFollowUp::Kind::RestoreReportMode, 0, 0, 0});
}

void parseReadReply(std::span<const std::uint8_t> r, WiimoteState& state,
                    InputReportResult& result) {
    // The low nibble of byte 3 is the error code: bit 3 means an invalid address, bits 2-0 a
    // write-only register. Either one ends the reply without touching state.
    const std::uint8_t error = r[3] & 0x0F;
    if (error & 0x08) {
        wiimoteLog("WiiRemote : * error: read address not valid. *\n");
        return;
    }
    if (error & 0x07) {
        wiimoteLog("WiiRemote : * error: attempt to read from write-only registers. *\n");
        return;
    }
    // Only the low 16 bits of the address come back, so the cases below mask the constants to
    // match.
    const unsigned address = (static_cast<unsigned>(r[4]) << 8) | r[5];
    // Always in bounds: the report was cut to 22 bytes, so bytes 6-21 are the 16 data bytes.
    const std::span<const std::uint8_t, 16> data = r.subspan<6, 16>();
    switch (address) {
        case kAddressAccelCalibration:
            state.calibration = {data[0], data[1], data[2], data[4], data[5], data[6]};
            break;
        case kAddressExtensionType & 0xFFFF: {
            // Little endian: data[0] is the low byte.
            const auto type = static_cast<ExtensionType>(data[0] | (data[1] << 8));
            switch (type) {
                case ExtensionType::Nunchuk:
                case ExtensionType::ClassicController:
                case ExtensionType::GuitarController:
                    // Calibration is read only when the type changes, so a repeated reply of the
                    // same type asks for nothing.
                    if (type != state.extensionType) {
                        wiimoteLog(type == ExtensionType::Nunchuk ? "WiiRemote : .. Nunchuk!\n"
                                   : type == ExtensionType::ClassicController
                                       ? "WiiRemote : .. Classic Controller!\n"
                                       : "WiiRemote : .. Guitar Controller!\n");
                        addFollowUp(result,
                                    {WiimoteFollowUp::Kind::ReadMemory,
                                     kAddressExtensionCalibration, kExtensionCalibrationLength, 0});
                    }
                    break;
                case ExtensionType::PartiallyInserted:
                    wiimoteLog("WiiRemote : .. partially inserted!\n");
                    // Marking the extension disconnected and asking for status means the next
                    // status report with the extension bit set counts as a new connection and
                    // starts the init sequence again.
                    state.extensionConnected = false;
                    addFollowUp(result, {WiimoteFollowUp::Kind::RequestStatus, 0, 0, 0});
                    result.changed |= kChangeExtensionPartiallyInserted;
                    break;
                default:
                    wiimoteLog("WiiRemote : * unknown extension controller found (0x%x) *\n",
                               data[0]);
                    break;
            }
            // Stored for every reply, unknown types included; extension reports for an unknown
            // type then change nothing.
            state.extensionType = type;
            break;
        }
        case kAddressExtensionCalibration & 0xFFFF:
            parseExtensionCalibration(data, state, result);
            break;
        default:
            break;
    }
}

}  // namespace

std::size_t inputReportLength(std::uint8_t id) {
    // Full lengths including the id byte; 0 marks an id this parser does not handle.
    switch (id) {
        case kInStatus:
            return 7;
        case kInReadReply:
            return 22;
        case kInButtons:
            return 3;
        case kInButtonsAccel:
            return 6;
        case kInButtonsAccelIr:
            return 18;
        case kInButtonsAccelExt:
        case kInButtonsAccelIrExt:
            return 22;
        default:
            return 0;
    }
}

InputReportResult parseInputReport(std::span<const std::uint8_t> report, WiimoteState& state) {
    InputReportResult result;
    // An empty, unknown or short report leaves the state alone, and handled stays false.
    if (report.empty()) {
        return result;
    }
    const std::uint8_t id = report[0];
    const std::size_t length = inputReportLength(id);
    if (length == 0) {
        return result;
    }
    // A short report is refused whole; a longer one is cut to the known length below.
    if (report.size() < length) {
        wiimoteLog("WiiRemote : * report 0x%02x cut short (%zu of %zu bytes) - ignored *\n", id,
                   report.size(), length);
        return result;
    }
    const std::span<const std::uint8_t> r = report.first(length);
    result.handled = true;

    // Every handled report starts with the 2 button bytes, low byte first, so status reports and
    // read replies update the buttons too.
    const auto buttons = static_cast<std::uint16_t>(r[1] | (r[2] << 8));
    if (buttons != state.buttons) {
        result.changed |= kChangeButtons;
    }
    state.buttons = buttons;

    switch (id) {
        case kInStatus:
            parseStatus(r, state, result);
            return result;
        case kInReadReply:
            parseReadReply(r, state, result);
            return result;
        case kInButtons:
            return result;
        default:
            break;
    }

    // Every report that reaches this point carries accelerometer bytes 3-5.
    result.changed |= updateAcceleration(state.acceleration, state.calibration, r[3], r[4], r[5],
                                         kChangeAcceleration, kChangeOrientation);

    // A snapshot compared whole afterwards, so the flag is set only when some dot really changed.
    const Infrared before = state.infrared;
    // IR bytes are decoded only when the report's layout matches the camera mode in state: 12
    // extended bytes in the accelerometer-plus-IR report, or 10 basic bytes in the report that
    // also carries extension data.
    if (id == kInButtonsAccelIr && state.infrared.mode == IrCameraMode::Extended) {
        parseExtendedIr(r.subspan<6, 12>(), state.infrared);
    } else if (id == kInButtonsAccelIrExt && state.infrared.mode == IrCameraMode::Basic) {
        parseBasicIr(r.subspan<6, 10>(), state.infrared);
    }
    if (!(state.infrared == before)) {
        result.changed |= kChangeInfrared;
    }

    if (id == kInButtonsAccelExt) {
        result.changed |= parseExtension(r.subspan<6, 6>(), state);
    } else if (id == kInButtonsAccelIrExt) {
        // The 10 basic IR bytes fill 6-15, so the extension bytes sit at 16-21.
        result.changed |= parseExtension(r.subspan<16, 6>(), state);
    }
    return result;
}

}  // namespace plimbo
