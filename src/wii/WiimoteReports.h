// Report ids, register addresses and sizes of the Wii Remote's HID protocol
// as this driver uses them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plimbo::wiimote {

// Every report the driver reads or writes fits this size, report id included.
inline constexpr std::size_t kReportSize = 22;
// The remote's HID ids.
inline constexpr std::uint16_t kVendorId = 0x057E;
inline constexpr std::uint16_t kProductId = 0x0306;

// Output reports.
inline constexpr std::uint8_t kOutLeds = 0x11;
inline constexpr std::uint8_t kOutReportMode = 0x12;
inline constexpr std::uint8_t kOutIrClock = 0x13;
inline constexpr std::uint8_t kOutSpeakerEnable = 0x14;
inline constexpr std::uint8_t kOutStatusRequest = 0x15;
inline constexpr std::uint8_t kOutWriteMemory = 0x16;
inline constexpr std::uint8_t kOutReadMemory = 0x17;
inline constexpr std::uint8_t kOutSpeakerMute = 0x19;
inline constexpr std::uint8_t kOutIrEnable = 0x1A;
// The "on" value of the switch reports (IR clock and enable, speaker).
inline constexpr std::uint8_t kSwitchOn = 0x04;
// At most this many data bytes go into one memory write.
inline constexpr std::size_t kMaxWriteBytes = 16;

// Input reports.
inline constexpr std::uint8_t kInStatus = 0x20;
inline constexpr std::uint8_t kInReadReply = 0x21;
inline constexpr std::uint8_t kInButtons = 0x30;
inline constexpr std::uint8_t kInButtonsAccel = 0x31;
inline constexpr std::uint8_t kInButtonsAccelIr = 0x33;
inline constexpr std::uint8_t kInButtonsAccelExt = 0x35;
inline constexpr std::uint8_t kInButtonsAccelIrExt = 0x37;

// Registers and memory.
inline constexpr std::uint32_t kAddressAccelCalibration = 0x0016;
inline constexpr std::uint16_t kAccelCalibrationLength = 7;
inline constexpr std::uint32_t kAddressExtensionInit = 0x04A40040;
inline constexpr std::uint32_t kAddressExtensionType = 0x04A400FE;
inline constexpr std::uint32_t kAddressExtensionCalibration = 0x04A40020;
inline constexpr std::uint16_t kExtensionCalibrationLength = 16;
inline constexpr std::uint32_t kAddressIrControl = 0x04B00030;
inline constexpr std::uint32_t kAddressIrSensitivity1 = 0x04B00000;
inline constexpr std::uint32_t kAddressIrSensitivity2 = 0x04B0001A;
inline constexpr std::uint32_t kAddressIrMode = 0x04B00033;

// Extension bytes are read scrambled; this undoes it.
constexpr std::uint8_t unscrambleExtensionByte(std::uint8_t value) {
    return static_cast<std::uint8_t>((value ^ 0x17) + 0x17);
}

}  // namespace plimbo::wiimote
