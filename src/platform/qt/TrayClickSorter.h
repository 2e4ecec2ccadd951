// Tells the tray icon's single clicks from its double clicks. Trays report a
// double click differently: an XEmbed tray reports the first press as a
// click and the second as a double click; a StatusNotifierItem host reports
// only activations, one per click. A click therefore opens the menu only
// once the double-click interval has passed without a second one (an open
// menu would take the second press); a second click or a double click
// within the interval toggles the character instead and opens no menu.
#pragma once

#include <cstdint>

namespace plimbo::platform::qt {

class TrayClickSorter {
  public:
    struct Outcome {
        bool toggle = false;
        // Wait the interval, then ask menuDue() with this ticket.
        bool waitForSecond = false;
        std::uint64_t ticket = 0;
    };

    explicit TrayClickSorter(std::int64_t intervalMs) : intervalMs_(intervalMs) {}

    // A left click or an activation at `nowMs` (a steady millisecond clock).
    Outcome click(std::int64_t nowMs);
    // A double click the tray recognised itself.
    Outcome doubleClick(std::int64_t nowMs);
    // The interval after the click of `ticket` has passed: whether that
    // click still stands alone, so that the menu opens.
    bool menuDue(std::uint64_t ticket);

  private:
    bool within(std::int64_t since, std::int64_t nowMs) const {
        return nowMs - since >= 0 && nowMs - since <= intervalMs_;
    }

    std::int64_t intervalMs_;
    // The click waiting for a second one (ticket 0: none).
    std::uint64_t pendingTicket_ = 0;
    std::int64_t pendingSince_ = 0;
    std::uint64_t lastTicket_ = 0;
    // The pair that last toggled, so that a tray reporting the second press
    // both as a click and as a double click toggles once.
    bool toggled_ = false;
    std::int64_t toggledAt_ = 0;
};

}  // namespace plimbo::platform::qt
