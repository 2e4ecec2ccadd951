/*
 * Helpers for the state record: a clear and a copy that both leave the target's six joystick dead
 * zones untouched, and lookups of button names by bit.
 */
#include "wii/WiimoteState.h"

namespace plimbo {
namespace {

// The six dead-zone values, saved before the state is overwritten and written back afterwards.
struct DeadZones {
    float nunchukX, nunchukY, leftX, leftY, rightX, rightY;
};

DeadZones deadZonesOf(const WiimoteState& state) {
    return {state.nunchuk.joystick.deadZoneX, state.nunchuk.joystick.deadZoneY,
            state.classic.left.deadZoneX,     state.classic.left.deadZoneY,
            state.classic.right.deadZoneX,    state.classic.right.deadZoneY};
}

void restore(WiimoteState& state, const DeadZones& zones) {
    state.nunchuk.joystick.deadZoneX = zones.nunchukX;
    state.nunchuk.joystick.deadZoneY = zones.nunchukY;
    state.classic.left.deadZoneX = zones.leftX;
    state.classic.left.deadZoneY = zones.leftY;
    state.classic.right.deadZoneX = zones.rightX;
    state.classic.right.deadZoneY = zones.rightY;
}

constexpr const char* kButtonNames[16] = {
    "Left", "Right", "Down", "Up", "Plus",  "??", "??", "??",
    "Two",  "One",   "B",    "A",  "Minus", "??", "??", "Home",
};

constexpr const char* kClassicButtonNames[16] = {
    "??", "TrigR", "Plus", "Home", "Minus", "TrigL", "Down", "Right",
    "Up", "Left",  "ZR",   "X",    "A",     "Y",     "B",    "ZL",
};

}  // namespace

void clearKeepingDeadZones(WiimoteState& state) {
    const DeadZones zones = deadZonesOf(state);
    // Whole-record assignment also resets the dead zones, which is why they are saved first and
    // restored after.
    state = WiimoteState{};
    restore(state, zones);
}

void copyKeepingDeadZones(WiimoteState& target, const WiimoteState& source) {
    const DeadZones zones = deadZonesOf(target);
    target = source;
    restore(target, zones);
}

const char* buttonName(unsigned bit) {
    return bit < 16 ? kButtonNames[bit] : "??";
}

const char* classicButtonName(unsigned bit) {
    return bit < 16 ? kClassicButtonNames[bit] : "??";
}

}  // namespace plimbo
