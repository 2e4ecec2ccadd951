// Turns one input report of the Wii Remote into changes of a WiimoteState.
// Reports are untrusted: unknown ids are ignored, a report shorter than its
// id's layout is rejected whole, and nothing past the report's end is read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "wii/WiimoteState.h"

namespace plimbo {

// Something the driver must send because of a report, once the state lock is
// released: initialising or identifying a new extension, reading its
// calibration, asking for a status report or choosing the report mode again.
struct WiimoteFollowUp {
    enum class Kind { WriteMemory, ReadMemory, RequestStatus, RestoreReportMode };
    Kind kind = Kind::RequestStatus;
    std::uint32_t address = 0;
    std::uint16_t length = 0;  // ReadMemory
    std::uint8_t value = 0;    // WriteMemory: the single byte written
};

struct InputReportResult {
    bool handled = false;       // a known report of sufficient length
    bool statusReport = false;  // the remote answered with a status report
    std::uint32_t changed = 0;  // change flags
    std::array<WiimoteFollowUp, 2> followUps{};
    std::size_t followUpCount = 0;
};

// The length of the report with this id, report id included; 0 for ids the
// driver ignores.
std::size_t inputReportLength(std::uint8_t id);

// Parses `report` (report id first) into `state`. Bytes past the id's length
// are ignored.
InputReportResult parseInputReport(std::span<const std::uint8_t> report, WiimoteState& state);

}  // namespace plimbo
