// Arbitrary bytes as a stream of Wii Remote input reports into one state.
// Byte 0 picks the camera mode and extension type to start from; then each
// report is one length byte followed by that many bytes (cut at the end).
#include <cstddef>
#include <cstdint>
#include <span>

#include "wii/InputReportParser.h"

namespace {

using namespace plimbo;

constexpr IrCameraMode kModes[] = {IrCameraMode::Off, IrCameraMode::Basic, IrCameraMode::Extended};
constexpr ExtensionType kExtensions[] = {ExtensionType::None, ExtensionType::Nunchuk,
                                         ExtensionType::ClassicController,
                                         ExtensionType::GuitarController};

void check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    WiimoteState state;
    state.infrared.mode = kModes[data[0] % 3];
    state.extensionType = kExtensions[(data[0] >> 2) % 4];
    state.nunchuk.joystick.deadZoneX = (data[0] & 0x80) ? 0.25f : 0.0f;
    state.classic.left.deadZoneY = (data[0] & 0x40) ? 1.0f : 0.0f;
    const std::span<const std::uint8_t> input(data + 1, size - 1);
    std::size_t at = 0;
    while (at < input.size()) {
        const std::size_t length = input[at++];
        const std::size_t available = input.size() - at;
        const std::span<const std::uint8_t> report =
            input.subspan(at, length < available ? length : available);
        at += report.size();
        const InputReportResult result = parseInputReport(report, state);
        check(result.followUpCount <= result.followUps.size());
        check((result.changed & ~0x7FFFFu) == 0);
        for (const IrDot& dot : state.infrared.dots) {
            check(dot.rawX >= 0 && dot.rawX <= 1023 && dot.rawY >= 0 && dot.rawY <= 1023);
            check(dot.size >= 0 && dot.size <= 15);
        }
        check(state.classic.triggerLeftRaw <= 31 && state.classic.triggerRightRaw <= 31);
    }
    return 0;
}
