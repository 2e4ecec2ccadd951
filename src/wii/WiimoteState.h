// Everything the driver knows about one Wii Remote and its extension, as a
// plain record that is copied whole. The read thread fills one copy from the
// input reports; the caller reads another, taken as a snapshot.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace plimbo {

// Change flags: which parts of the state changed since the last snapshot.
inline constexpr std::uint32_t kChangeConnectionLost = 0x1;
inline constexpr std::uint32_t kChangeBattery = 0x2;
inline constexpr std::uint32_t kChangeLeds = 0x4;
inline constexpr std::uint32_t kChangeButtons = 0x8;
inline constexpr std::uint32_t kChangeAcceleration = 0x10;
inline constexpr std::uint32_t kChangeOrientation = 0x20;
inline constexpr std::uint32_t kChangeInfrared = 0x40;
inline constexpr std::uint32_t kChangeExtensionDisconnected = 0x80;
inline constexpr std::uint32_t kChangeExtensionPartiallyInserted = 0x100;
inline constexpr std::uint32_t kChangeNunchukCalibrated = 0x200;
inline constexpr std::uint32_t kChangeNunchukButtons = 0x400;
inline constexpr std::uint32_t kChangeNunchukAcceleration = 0x800;
inline constexpr std::uint32_t kChangeNunchukOrientation = 0x1000;
inline constexpr std::uint32_t kChangeNunchukJoystick = 0x2000;
inline constexpr std::uint32_t kChangeClassicCalibrated = 0x4000;
inline constexpr std::uint32_t kChangeClassicButtons = 0x8000;
inline constexpr std::uint32_t kChangeClassicLeftJoystick = 0x10000;
inline constexpr std::uint32_t kChangeClassicRightJoystick = 0x20000;
inline constexpr std::uint32_t kChangeClassicTriggers = 0x40000;

// Extension types as the remote reports them (the two id bytes, low byte
// first). Any other value is an unknown controller and is kept as it came.
enum class ExtensionType : std::uint16_t {
    None = 0,
    Nunchuk = 0xFEFE,
    ClassicController = 0xFDFD,
    GuitarController = 0xFBFD,
    PartiallyInserted = 0xFFFF,
};

enum class IrCameraMode : std::uint8_t { Off = 0, Basic = 1, Extended = 3 };

struct AccelerationCalibration {
    std::uint8_t zeroX = 0, zeroY = 0, zeroZ = 0;  // raw values at zero g
    std::uint8_t oneX = 0, oneY = 0, oneZ = 0;     // raw values at one g

    bool operator==(const AccelerationCalibration&) const = default;
};

struct Orientation {
    float x = 0, y = 0, z = 0;    // the acceleration normalised to length 1
    std::uint32_t updateAge = 0;  // acceleration reports since the last update
    float pitch = 0, roll = 0;    // degrees

    bool operator==(const Orientation&) const = default;
};

struct Acceleration {
    std::uint8_t rawX = 0, rawY = 0, rawZ = 0;
    float x = 0, y = 0, z = 0;  // in g, after calibration
    Orientation orientation;

    bool operator==(const Acceleration&) const = default;
};

struct IrDot {
    bool found = false;
    int rawX = 0;  // camera pixels, 0..1023
    int rawY = 0;  // camera pixels, 0..767 from a working camera
    float x = 0;   // 1 - rawX / 1016
    float y = 0;   // rawY / 760
    int size = 0;  // 0..15; basic mode gives none

    bool operator==(const IrDot&) const = default;
};

struct Infrared {
    static constexpr std::size_t kDots = 4;
    IrCameraMode mode = IrCameraMode::Off;
    std::array<IrDot, kDots> dots{};

    bool operator==(const Infrared&) const = default;
};

struct Speaker {
    bool enabled = false;
    bool muted = false;
    // Sample streaming (never used by this program): non-zero while samples
    // are being streamed to the speaker.
    std::uint32_t sampleRate = 0;
    std::uint8_t volume = 0;

    bool streaming() const { return sampleRate != 0; }
    bool operator==(const Speaker&) const = default;
};

struct JoystickCalibration {
    std::uint8_t maxX = 0, minX = 0, centreX = 0;
    std::uint8_t maxY = 0, minY = 0, centreY = 0;

    bool operator==(const JoystickCalibration&) const = default;
};

struct Joystick {
    std::uint8_t rawX = 0, rawY = 0;
    float x = 0, y = 0;  // about -1..1 after calibration and dead zone
    // Values of |x| or |y| up to the dead zone read as 0; 0 leaves the axis
    // as calibrated. Set by the user of the driver; no clear or copy of the
    // state touches them.
    float deadZoneX = 0, deadZoneY = 0;

    bool operator==(const Joystick&) const = default;
};

struct Nunchuk {
    AccelerationCalibration calibration;
    JoystickCalibration joystickCalibration;
    Acceleration acceleration;
    Joystick joystick;
    bool c = false, z = false;  // pressed

    bool operator==(const Nunchuk&) const = default;
};

struct ClassicController {
    JoystickCalibration leftCalibration, rightCalibration;
    std::uint8_t triggerMin = 0, triggerMax = 0;
    std::uint16_t buttons = 0;  // bit set: pressed; see classicButtonName
    Joystick left, right;
    std::uint8_t triggerLeftRaw = 0, triggerRightRaw = 0;  // 0..31
    float triggerLeft = 0, triggerRight = 0;               // 0..1 after calibration

    bool operator==(const ClassicController&) const = default;
};

struct WiimoteState {
    AccelerationCalibration calibration;
    std::uint16_t buttons = 0;  // report bytes 1 and 2, low byte first, unmasked; see buttonName
    Acceleration acceleration;
    Infrared infrared;
    std::uint8_t leds = 0;  // bits 0..3: LEDs 1..4
    std::uint8_t batteryRaw = 0;
    std::uint8_t batteryPercent = 0;  // batteryRaw / 2
    bool rumble = false;
    bool extensionConnected = false;
    Speaker speaker;
    ExtensionType extensionType = ExtensionType::None;
    Nunchuk nunchuk;
    ClassicController classic;

    bool operator==(const WiimoteState&) const = default;
};

// Resets `state` to its initial values except the six joystick dead zones.
void clearKeepingDeadZones(WiimoteState& state);
// Copies `source` into `target` except target's six joystick dead zones.
void copyKeepingDeadZones(WiimoteState& target, const WiimoteState& source);

// Names of the bits of WiimoteState::buttons and ClassicController::buttons;
// unused positions and bits above 15 are "??".
const char* buttonName(unsigned bit);
const char* classicButtonName(unsigned bit);

}  // namespace plimbo
