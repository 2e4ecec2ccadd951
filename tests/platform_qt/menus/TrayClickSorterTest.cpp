// The tray icon's clicks sorted into menu openings and toggles, for the two
// ways trays report them: an XEmbed tray (a click, then a double click for
// the second press) and a StatusNotifierItem host (one activation per
// click).
#include "platform/qt/TrayClickSorter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace plimbo::platform::qt {
namespace {

// The interval given to the sorter, in the same units as the report times; clicks at 0 and 401
// fall outside it and count as two single clicks.
constexpr std::int64_t kInterval = 400;

struct Report {
    // Expire is never passed to the sorter; it only moves time forward so that waits due by then
    // open their menus.
    enum Kind { Click, DoubleClick, Expire } kind;
    std::int64_t at;
};

// Runs the reports and the expiry of every wait at its time; returns what
// the user sees: "menu" or "toggle" per event.
std::vector<std::string> run(const std::vector<Report>& reports) {
    TrayClickSorter sorter(kInterval);
    std::vector<std::string> seen;
    // Pending menus as (deadline, ticket) pairs, one for each outcome that asked to wait for a
    // second press.
    std::vector<std::pair<std::int64_t, std::uint64_t>> waits;
    const auto expireUntil = [&](std::int64_t now) {
        for (auto it = waits.begin(); it != waits.end();) {
            if (it->first <= now) {
                // menuDue says whether the ticket still opens a menu, and after a second press it
                // no longer does; the wait is dropped either way.
                if (sorter.menuDue(it->second)) {
                    seen.push_back("menu");
                }
                it = waits.erase(it);
            } else {
                ++it;
            }
        }
    };
    for (const Report& report : reports) {
        // Waits due strictly before the report fire first, so a report at exactly a deadline
        // reaches the sorter before that menu opens.
        expireUntil(report.at - 1);
        TrayClickSorter::Outcome outcome;
        if (report.kind == Report::Expire) {
            expireUntil(report.at);
            continue;
        }
        outcome =
            report.kind == Report::Click ? sorter.click(report.at) : sorter.doubleClick(report.at);
        EXPECT_FALSE(outcome.toggle && outcome.waitForSecond);
        if (outcome.toggle) {
            seen.push_back("toggle");
        }
        if (outcome.waitForSecond) {
            // The deadline is the report time plus the interval, e.g. a click at 1000 waits until
            // 1400.
            waits.emplace_back(report.at + kInterval, outcome.ticket);
        }
    }
    // Fires every wait still pending after the last report.
    expireUntil(INT64_MAX);
    return seen;
}

TEST(TrayClickSorterTest, SingleClicksOpenTheMenuAndPairsToggleOnEveryKindOfTray) {
    using R = Report;
    struct Case {
        const char* what;
        std::vector<Report> reports;
        std::vector<std::string> seen;
    };
    // E.g. for a third quick click, the click at 0 waits, the one at 100 toggles and the one at
    // 200 starts a new wait that opens the menu at the end; for a late double click, the wait from
    // 0 fires at 400 as a menu and the double click at 900 still toggles.
    const std::vector<Case> cases = {
        {"a click, alone", {{R::Click, 0}}, {"menu"}},
        {"XEmbed: click and double click", {{R::Click, 0}, {R::DoubleClick, 180}}, {"toggle"}},
        {"StatusNotifierItem: two activations", {{R::Click, 0}, {R::Click, 250}}, {"toggle"}},
        {"a tray that reports the second press twice",
         {{R::Click, 0}, {R::Click, 200}, {R::DoubleClick, 201}},
         {"toggle"}},
        {"two double clicks hide and show again",
         {{R::Click, 0}, {R::DoubleClick, 150}, {R::Click, 1000}, {R::DoubleClick, 1150}},
         {"toggle", "toggle"}},
        {"two activation pairs",
         {{R::Click, 0}, {R::Click, 150}, {R::Click, 1000}, {R::Click, 1150}},
         {"toggle", "toggle"}},
        {"clicks slower than the interval are two menus",
         {{R::Click, 0}, {R::Click, 401}},
         {"menu", "menu"}},
        {"a third quick click starts anew and opens the menu",
         {{R::Click, 0}, {R::Click, 100}, {R::Click, 200}},
         {"toggle", "menu"}},
        {"a double click after the menu opened still toggles",
         {{R::Click, 0}, {R::Expire, 400}, {R::DoubleClick, 900}},
         {"menu", "toggle"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run(c.reports), c.seen);
    }
}

TEST(TrayClickSorterTest, AnOldTicketOpensNothing) {
    TrayClickSorter sorter(kInterval);
    const auto first = sorter.click(0);
    // The click at 100 pairs with the one at 0, so the first ticket is already spent.
    sorter.click(100);  // the pair toggles
    const auto second = sorter.click(1000);
    EXPECT_FALSE(sorter.menuDue(first.ticket));
    // A ticket of 0 opens nothing either.
    EXPECT_FALSE(sorter.menuDue(0));
    EXPECT_TRUE(sorter.menuDue(second.ticket));
    EXPECT_FALSE(sorter.menuDue(second.ticket)) << "a menu opens once per click";
}

}  // namespace
}  // namespace plimbo::platform::qt
