// The monitor the character stands on gives the window build its screen
// size and display sizes, follows the window when it moves, and brings the
// window back when its monitor goes away; on fakes of the platform.
#include <gtest/gtest.h>

#include <algorithm>

#include "CommandTestViewer.h"
#include "app/CharacterMonitor.h"
#include "app/RunViewer.h"

namespace plimbo {
namespace {

using platform::Monitor;
using platform::ScreenRect;
using testing::CommandTestViewer;

Monitor monitor(ScreenRect area, bool primary) {
    return Monitor{area, area, primary};
}

// An 800 x 600 primary monitor with a 1920 x 1080 one on its right.
const Monitor kSmall = monitor({0, 0, 800, 600}, true);
const Monitor kLarge = monitor({800, 0, 1920, 1080}, false);

class CharacterMonitorTest : public ::testing::Test {
  protected:
    CharacterMonitorTest() : test(::testing::UnitTest::GetInstance()->current_test_info()->name()) {
        test.platform.screen.size = {800, 600};
        test.platform.screen.layout = {kSmall, kLarge};
        viewer().geometry.screenWidth = 800;
        viewer().geometry.screenHeight = 600;
    }

    PlimboViewer& viewer() { return *test.viewer; }

    void runPass(const std::function<void()>& during) {
        test.platform.eventLoop.post([&, during] {
            during();
            viewer().runState = RunState::Quit;
        });
        ASSERT_TRUE(runWindowBuildPass(viewer()));
    }

    std::size_t sizeItems() { return viewer().trayMenu.popup()->at(8).items.size(); }

    CommandTestViewer test;
};

TEST_F(CharacterMonitorTest, DisplaySizesAreThoseOfTheMonitorTheCharacterStartsOn) {
    struct Case {
        int savedX, savedY;
        int screenWidth, screenHeight;
        std::size_t sizes;  // 0.5, 1, 1.5, 2 (and 3 on the large one), then the fit entry
        const char* fit;
    };
    const Case cases[] = {
        {100, 100, 800, 600, 4, "画面いっぱい(450×600)"},
        {1000, 100, 1920, 1080, 6, "画面いっぱい(810×1080)"},
        {5000, 100, 800, 600, 4, "画面いっぱい(450×600)"},  // on no monitor: the primary
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.savedX);
        viewer().settings_.winX = c.savedX;
        viewer().settings_.winY = c.savedY;
        runPass([&] {
            EXPECT_EQ(viewer().geometry.screenWidth, c.screenWidth);
            EXPECT_EQ(viewer().geometry.screenHeight, c.screenHeight);
            ASSERT_FALSE(viewer().displaySizes.empty());
            EXPECT_EQ(viewer().displaySizes.back().label, c.fit);
            EXPECT_EQ(sizeItems(), c.sizes);
        });
        viewer().runState = RunState::Running;
    }
}

TEST_F(CharacterMonitorTest, TheFitSizeFillsTheMonitorTheCharacterIsOn) {
    viewer().settings_.sizeFactor = 0;
    viewer().settings_.winX = 1000;
    viewer().settings_.winY = 100;
    runPass([&] {
        EXPECT_EQ(viewer().geometry.windowWidth, 810);
        EXPECT_EQ(viewer().geometry.windowHeight, 1080);
        EXPECT_EQ(test.windows.last->frameRect(), (platform::WindowRect{1000, 0, 1810, 1080}));
    });
}

TEST_F(CharacterMonitorTest, TheScreenSizeFollowsTheWindowAcrossMonitors) {
    viewer().settings_.winX = 100;
    viewer().settings_.winY = 100;
    runPass([&] {
        ASSERT_NE(test.windows.listener, nullptr);
        ASSERT_EQ(sizeItems(), 4u);
        test.windows.listener->windowMoved(1500, 200);
        EXPECT_EQ(viewer().geometry.screenWidth, 1920);
        EXPECT_EQ(viewer().geometry.screenHeight, 1080);
        // The size menu offers what fits the large monitor, 1x still checked,
        // and its new entries work.
        ASSERT_EQ(sizeItems(), 6u);
        const auto& items = viewer().trayMenu.popup()->at(8).items;
        EXPECT_EQ(items[4].text, "3倍(720×960)");
        EXPECT_EQ(items[5].text, "画面いっぱい(810×1080)");
        EXPECT_TRUE(items[1].checked);
        EXPECT_EQ(std::count_if(items.begin(), items.end(),
                                [](const platform::MenuItem& item) { return item.checked; }),
                  1);
        EXPECT_TRUE(viewer().trayMenu.isRegistered(40305));
        test.windows.listener->windowMoved(300, 200);
        EXPECT_EQ(viewer().geometry.screenWidth, 800);
        EXPECT_EQ(viewer().geometry.screenHeight, 600);
        ASSERT_EQ(sizeItems(), 4u);
        EXPECT_EQ(viewer().trayMenu.popup()->at(8).items[3].text, "画面いっぱい(450×600)");
        // A choice from the menu of the monitor it stands on.
        viewer().trayMenu.dispatchCommand(40303);
        EXPECT_EQ(viewer().settings_.sizeFactor, 0);
        EXPECT_EQ(viewer().runState, RunState::Restart);
    });
}

TEST_F(CharacterMonitorTest, AMonitorUnpluggedUnderTheCharacterBringsItBack) {
    viewer().settings_.winX = 2000;
    viewer().settings_.winY = 700;
    runPass([&] {
        ASSERT_EQ(test.windows.last->frameRect().left, 2000);
        test.windows.listener->windowMoved(2000, 700);
        // The large monitor is unplugged: the window goes onto the primary.
        test.platform.screen.layout = {kSmall};
        test.platform.screen.changed();
        EXPECT_EQ(test.windows.last->frameRect(), (platform::WindowRect{560, 280, 800, 600}));
        // The small one grows: nothing moves that is still on a monitor.
        test.windows.listener->windowMoved(560, 280);
        test.platform.screen.layout = {monitor({0, 0, 1024, 768}, true)};
        test.platform.screen.changed();
        EXPECT_EQ(test.windows.last->frameRect().left, 560);
        EXPECT_EQ(viewer().geometry.screenWidth, 1024);
    });
    // The window is gone: no one listens any more.
    EXPECT_FALSE(test.platform.screen.changeListener);
}

}  // namespace
}  // namespace plimbo
