#include "viewer/MonitorLayout.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace plimbo {
namespace {

using platform::Monitor;
using platform::ScreenRect;

Monitor monitor(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height,
                bool primary = false) {
    const ScreenRect area{left, top, width, height};
    return Monitor{area, area, primary};
}

struct Layout {
    const char* name;
    std::vector<Monitor> monitors;
};

// The layouts users have: one monitor; two side by side (the primary on the
// left, or on the right so that the left one has negative x); two stacked;
// two of different sizes whose tops do not line up; one above and left of
// the origin.
const Layout kSingle{"single", {monitor(0, 0, 1280, 1024, true)}};
const Layout kSideBySide{"side by side",
                         {monitor(0, 0, 1280, 800, true), monitor(1280, 0, 1280, 800)}};
const Layout kPrimaryRight{"primary on the right",
                           {monitor(0, 0, 1920, 1080, true), monitor(-1280, 0, 1280, 800)}};
const Layout kStacked{"stacked", {monitor(0, 0, 1920, 1080, true), monitor(320, 1080, 1280, 1024)}};
const Layout kMixedSizes{"different sizes",
                         {monitor(0, 0, 2560, 1440, true), monitor(2560, 300, 1024, 768)}};
const Layout kNegative{"above and left",
                       {monitor(0, 0, 1600, 900), monitor(-1920, -1080, 1920, 1080, true)}};

TEST(MonitorLayoutTest, SavedPositionStaysOnItsMonitor) {
    struct Case {
        const Layout& layout;
        std::int32_t savedX, savedY;
        std::int32_t x, y;
        SavedPosition kind;
    };
    // Windows of 240 x 320 throughout.
    const Case cases[] = {
        // One monitor: the classic rule, (5000, 20) -> (1040, 20).
        {kSingle, 5000, 20, 1040, 20, SavedPosition::MovedToPrimary},
        {kSingle, -30, -30, 0, 0, SavedPosition::Kept},
        {kSingle, 100, 900, 100, 704, SavedPosition::Kept},
        // Side by side: x = 1700 stays on the right monitor instead of going
        // back to 1040 on the left one; a window across the boundary goes to
        // the monitor that holds its centre, pulled inside that one only.
        {kSideBySide, 1700, 20, 1700, 20, SavedPosition::Kept},
        {kSideBySide, 2500, 700, 2320, 480, SavedPosition::Kept},
        {kSideBySide, 1100, 100, 1040, 100, SavedPosition::Kept},  // centre 1220: left
        {kSideBySide, 1180, 100, 1280, 100, SavedPosition::Kept},  // centre 1300: right
        {kSideBySide, 3000, 100, 1040, 100, SavedPosition::MovedToPrimary},
        {kSideBySide, 1700, 900, 1040, 480, SavedPosition::MovedToPrimary},
        // Negative x: the left monitor is a monitor like any other.
        {kPrimaryRight, -1000, 50, -1000, 50, SavedPosition::Kept},
        {kPrimaryRight, -1400, 700, -1280, 480, SavedPosition::Kept},
        {kPrimaryRight, -2000, 50, 0, 50, SavedPosition::MovedToPrimary},
        // Stacked: below the first monitor is the second one, not off screen;
        // the lower one is narrower, so x is pulled in on it.
        {kStacked, 1500, 1500, 1360, 1500, SavedPosition::Kept},
        {kStacked, 1600, 900, 1600, 760, SavedPosition::Kept},
        // Centre (220, 1660) left of the lower monitor, which is nearest.
        {kStacked, 100, 1500, 320, 1500, SavedPosition::Kept},
        // Different sizes with tops that do not line up: above the smaller
        // monitor's top lies no monitor.
        {kMixedSizes, 2400, 100, 2320, 100, SavedPosition::Kept},
        {kMixedSizes, 3000, 100, 3000, 300, SavedPosition::Kept},  // centre above the smaller one
        {kMixedSizes, 3000, 250, 3000, 300, SavedPosition::Kept},  // centre on the smaller one
        // Below the smaller monitor lies no monitor either.
        {kMixedSizes, 3400, 1200, 2320, 1120, SavedPosition::MovedToPrimary},
        // Above and to the left of the origin, with the primary monitor there.
        {kNegative, -500, -500, -500, -500, SavedPosition::Kept},
        {kNegative, 1500, 800, 1360, 580, SavedPosition::Kept},
        {kNegative, 5000, 5000, -240, -320, SavedPosition::MovedToPrimary},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.layout.name << ": saved " << c.savedX << ", " << c.savedY);
        const WindowPlacement placed =
            placeOnMonitors(c.savedX, c.savedY, 240, 320, c.layout.monitors);
        EXPECT_EQ(placed.x, c.x);
        EXPECT_EQ(placed.y, c.y);
        EXPECT_EQ(placed.kind, c.kind);
    }
}

TEST(MonitorLayoutTest, APositionBeyondAnyDesktopStartsAtThePrimaryMonitorsCorner) {
    struct Case {
        std::int32_t savedX, savedY;
    };
    const Case cases[] = {{INT_MAX, 20}, {20, INT_MIN}, {40000, 40000}, {-32769, 0}, {0, 32768}};
    for (const Layout* layout : {&kSingle, &kPrimaryRight, &kNegative}) {
        const Monitor& primary = *primaryMonitor(layout->monitors);
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message()
                         << layout->name << ": saved " << c.savedX << ", " << c.savedY);
            const WindowPlacement placed =
                placeOnMonitors(c.savedX, c.savedY, 240, 320, layout->monitors);
            EXPECT_EQ(placed.kind, SavedPosition::FarOff);
            EXPECT_EQ(placed.x, primary.geometry.left);
            EXPECT_EQ(placed.y, primary.geometry.top);
        }
    }
    // The last coordinates a window can have are still positions.
    EXPECT_EQ(placeOnMonitors(32767, -32768, 240, 320, kSingle.monitors).kind,
              SavedPosition::MovedToPrimary);
}

TEST(MonitorLayoutTest, TheCharactersMonitorHoldsItsCentreElseIsTheNearest) {
    struct Case {
        const Layout& layout;
        ScreenRect window;
        int monitor;  // index into the layout
    };
    const Case cases[] = {
        {kSideBySide, {1100, 0, 240, 320}, 0},
        {kSideBySide, {1161, 0, 240, 320}, 1},  // centre 1281
        {kSideBySide, {1160, 0, 240, 320}, 1},  // centre 1280: the right one's first column
        {kSideBySide, {1159, 0, 240, 320}, 0},
        {kSideBySide, {3000, 0, 240, 320}, 1},  // off to the right: nearest
        {kSideBySide, {-900, 0, 240, 320}, 0},
        {kPrimaryRight, {-500, 100, 240, 320}, 1},
        {kMixedSizes, {2600, 0, 240, 320}, 1},  // centre (2720, 160) above the smaller one
        {kMixedSizes, {2300, 0, 240, 320}, 0},
        {kStacked, {1700, 1100, 240, 320}, 0},   // centre (1820, 1260): 181 below the upper
        {kStacked, {1650, 1200, 240, 320}, 1},   // centre (1770, 1360): 171 right of the lower
        {kNegative, {-100, -100, 240, 320}, 0},  // centre (20, 60)
        {kNegative, {-200, -400, 240, 320}, 1},  // centre (-80, -240)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.layout.name << ": window at " << c.window.left << ", " << c.window.top);
        EXPECT_EQ(monitorOf(c.layout.monitors, c.window),
                  &c.layout.monitors[static_cast<std::size_t>(c.monitor)]);
    }
    EXPECT_EQ(monitorOf({}, {0, 0, 10, 10}), nullptr);
}

TEST(MonitorLayoutTest, PrimaryIsTheMarkedOneElseTheFirst) {
    EXPECT_EQ(primaryMonitor(kNegative.monitors), &kNegative.monitors[1]);
    const std::vector<Monitor> unmarked{monitor(0, 0, 800, 600), monitor(800, 0, 800, 600)};
    EXPECT_EQ(primaryMonitor(unmarked), &unmarked[0]);
    EXPECT_EQ(primaryMonitor({}), nullptr);
    // Without monitors there is nothing to keep the window on.
    const WindowPlacement placed = placeOnMonitors(5000, -5000, 240, 320, {});
    EXPECT_EQ(placed.x, 5000);
    EXPECT_EQ(placed.y, -5000);
}

}  // namespace
}  // namespace plimbo
