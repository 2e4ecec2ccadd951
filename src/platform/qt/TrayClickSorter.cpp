/*
 * Keeps at most one pending click, named by a ticket, and decides for each click or tray-reported
 * double click whether it toggles now, waits, or repeats a press already counted. With a 400 ms
 * interval: click at 1000 gives ticket 1; click at 1300 toggles; menuDue(1) is false; doubleClick
 * at 1310 does nothing.
 */
#include "platform/qt/TrayClickSorter.h"

namespace plimbo::platform::qt {

TrayClickSorter::Outcome TrayClickSorter::click(std::int64_t nowMs) {
    Outcome outcome;
    if (pendingTicket_ != 0 && within(pendingSince_, nowMs)) {
        pendingTicket_ = 0;
        toggled_ = true;
        toggledAt_ = nowMs;
        outcome.toggle = true;
        return outcome;
    }
    toggled_ = false;
    pendingTicket_ = ++lastTicket_;
    pendingSince_ = nowMs;
    outcome.waitForSecond = true;
    outcome.ticket = pendingTicket_;
    return outcome;
}

TrayClickSorter::Outcome TrayClickSorter::doubleClick(std::int64_t nowMs) {
    Outcome outcome;
    if (toggled_ && within(toggledAt_, nowMs)) {
        // The same second press, already counted as a click.
        toggled_ = false;
        return outcome;
    }
    pendingTicket_ = 0;
    toggled_ = false;
    outcome.toggle = true;
    return outcome;
}

bool TrayClickSorter::menuDue(std::uint64_t ticket) {
    if (ticket == 0 || ticket != pendingTicket_) {
        return false;
    }
    pendingTicket_ = 0;
    return true;
}

}  // namespace plimbo::platform::qt
