/*
 * Tests where the main window is placed from saved settings. keptOnScreen clamps each saved
 * coordinate into the range 0 to (screen minus window), and to 0 when the window is larger than
 * the screen. placeMainWindow writes the clamped corner back into the settings, moves the fake
 * window and raises it last, with an on-top call in between only when topMost is set. A second
 * overload takes a list of monitors and falls back to the primary corner with a single stderr
 * line. The last test covers HandleWindowInstanceMap, where the first binding of a handle wins.
 */
#include "app/MainWindowPlacement.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "FakeMainWindow.h"
#include "app/HandleWindowInstanceMap.h"

namespace plimbo {
namespace {

using ::testing::ElementsAre;

TEST(MainWindowPlacementTest, SavedPositionIsPulledBackOntoTheScreen) {
    struct Case {
        int savedX, savedY;
        int screenW, screenH, windowW, windowH;
        int x, y;
    };
    // Worked numbers: a 1280×1024 screen with a 240×320 window gives a largest corner of 1040,704.
    // So 5000 becomes 1040 and 900 becomes 704. The INT_MAX and INT_MIN rows check that extreme
    // saved values still land on the edges.
    const Case cases[] = {
        {5000, 20, 1280, 1024, 240, 320, 1040, 20},
        {-30, -30, 1280, 1024, 240, 320, 0, 0},
        {100, 900, 1280, 1024, 240, 320, 100, 704},
        {1040, 704, 1280, 1024, 240, 320, 1040, 704},
        {50, 50, 200, 100, 240, 320, 0, 0},  // larger than the screen
        {INT_MAX, INT_MIN, 1280, 1024, 240, 320, 1040, 0},
        {INT_MIN, INT_MAX, 1280, 1024, 240, 320, 0, 704},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.savedX << "," << c.savedY);
        const DisplayGeometry geometry{c.screenW, c.screenH, c.windowW, c.windowH};
        const WindowPosition position = keptOnScreen(c.savedX, c.savedY, geometry);
        EXPECT_EQ(position.x, c.x);
        EXPECT_EQ(position.y, c.y);
    }
}

TEST(MainWindowPlacementTest, PlacementStoresThePositionMovesAndRaises) {
    const DisplayGeometry geometry{1280, 1024, 240, 320};
    for (const bool topMost : {false, true}) {
        SCOPED_TRACE(topMost);
        ViewerSettings settings;
        settings.winX = 5000;
        settings.winY = -1;
        settings.topMost = topMost;
        testing::FakeMainWindow window;
        placeMainWindow(settings, geometry, window);
        EXPECT_EQ(settings.winX, 1040);
        EXPECT_EQ(settings.winY, 0);
        // The frame runs from the clamped corner to the corner plus the window size: 1040+240 =
        // 1280 and 0+320 = 320.
        EXPECT_EQ(window.frameRect(), (platform::WindowRect{1040, 0, 1280, 320}));
        if (topMost) {
            EXPECT_THAT(window.calls, ElementsAre("move", "onTop", "raise"));
        } else {
            EXPECT_THAT(window.calls, ElementsAre("move", "raise"));
        }
    }
}

// Two monitors side by side: a position saved on the right one is kept
// there; one far off every screen starts at the primary monitor's corner,
// says so in one line, and the program goes on.
TEST(MainWindowPlacementTest, SavedPositionOnAnyMonitor) {
    const platform::ScreenRect left{0, 0, 1280, 800};
    const platform::ScreenRect right{1280, 0, 1280, 800};
    // The left monitor carries the true flag, so it is the primary one whose 0,0 corner is the
    // fallback.
    const std::vector<platform::Monitor> monitors{{left, left, true}, {right, right, false}};
    const DisplayGeometry geometry{1280, 800, 240, 320};
    struct Case {
        int savedX, savedY;
        int x, y;
        bool warns;
    };
    // 1700 already fits on the right monitor and is kept. 2500 is pulled back to 1280+1280−240 =
    // 2320. 6000 ends at 1040 with no warning. 100000 and an INT_MIN top fall back to 0,0 and
    // warn.
    const Case cases[] = {
        {1700, 20, 1700, 20, false}, {2500, 20, 2320, 20, false}, {6000, 20, 1040, 20, false},
        {100000, 20, 0, 0, true},    {20, INT_MIN, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.savedX << "," << c.savedY);
        ViewerSettings settings;
        settings.winX = c.savedX;
        settings.winY = c.savedY;
        testing::FakeMainWindow window;
        ::testing::internal::CaptureStderr();
        placeMainWindow(settings, geometry, monitors, window);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(settings.winX, c.x);
        EXPECT_EQ(settings.winY, c.y);
        EXPECT_EQ(window.frameRect().left, c.x);
        EXPECT_EQ(window.frameRect().top, c.y);
        if (c.warns) {
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
            EXPECT_NE(said.find("far off every screen"), std::string::npos) << said;
        } else {
            EXPECT_EQ(said, "");
        }
    }
}

// A second bind leaves the first binding in place, and one owner may back several handles.
// Unbinding twice is harmless: afterwards only handleB remains, so size is 1.
TEST(MainWindowInstanceMapTest, BindingsAreKeptUntilUnbound) {
    HandleWindowInstanceMap<int> map;
    int first = 1;
    int second = 2;
    int handleA = 0;
    int handleB = 0;
    EXPECT_EQ(map.lookup(&handleA), nullptr);
    map.bind(&handleA, &first);
    map.bind(&handleA, &second);  // an existing binding is not replaced
    map.bind(&handleB, &first);   // many windows may share one owner
    EXPECT_EQ(map.lookup(&handleA), &first);
    EXPECT_EQ(map.lookup(&handleB), &first);
    map.unbind(&handleA);
    map.unbind(&handleA);
    EXPECT_EQ(map.lookup(&handleA), nullptr);
    EXPECT_EQ(map.lookup(&handleB), &first);
    EXPECT_EQ(map.size(), 1u);
}

}  // namespace
}  // namespace plimbo
