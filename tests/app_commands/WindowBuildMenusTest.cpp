// The window build pass with the menus, the tray icon, the drop target and
// the display mode, on fakes of the platform (the rendering context is
// Mesa's, as everywhere).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandTestViewer.h"
#include "app/DisplaySizes.h"
#include "app/MyDropTarget.h"
#include "app/RunViewer.h"
#include "app/SettingsStore.h"
#include "app/ViewerCommands.h"

namespace plimbo {
namespace {

using testing::CommandTestViewer;

class WindowBuildMenusTest : public ::testing::Test {
  protected:
    WindowBuildMenusTest() : test(::testing::UnitTest::GetInstance()->current_test_info()->name()) {
        test.platform.screen.size = {800, 600};
        viewer().displaySizes = buildDisplaySizes({240, 320}, {800, 600});
    }

    PlimboViewer& viewer() { return *test.viewer; }

    // Runs one pass; `during` looks at the viewer from inside its main loop,
    // then the pass is told to quit.
    void runPass(const std::function<void()>& during) {
        test.platform.eventLoop.post([&, during] {
            during();
            viewer().runState = RunState::Quit;
        });
        ASSERT_TRUE(runWindowBuildPass(viewer()));
    }

    CommandTestViewer test;
};

TEST_F(WindowBuildMenusTest, PassBuildsTheTrayMenuWithItsCheckMarksAndTearsItDown) {
    viewer().settings_.quiet = true;
    viewer().settings_.translucent = true;
    viewer().sceneState.viewControl.playing = false;
    bool inside = false;
    runPass([&] {
        inside = true;
        const CommandMenu& tray = viewer().trayMenu;
        ASSERT_TRUE(tray.isLoaded());
        EXPECT_TRUE(tray.isChecked(113));
        EXPECT_TRUE(tray.isChecked(40004));
        EXPECT_TRUE(tray.isChecked(40006));
        EXPECT_FALSE(tray.isChecked(40005));
        EXPECT_FALSE(tray.isChecked(40007));
        // Head tracking can be reached from the menu.
        EXPECT_TRUE(tray.isEnabled(40013));
        EXPECT_TRUE(tray.isEnabled(40015));
        EXPECT_TRUE(tray.isRegistered(40002));
        EXPECT_TRUE(viewer().developerMenu.isRegistered(40105));
        // Four sizes on 800 x 600, the base size checked.
        const auto* sizes = viewer().trayMenu.popup()->at(8).items.data();
        EXPECT_EQ(viewer().trayMenu.popup()->at(8).items.size(), 4u);
        EXPECT_TRUE(sizes[1].checked);
        // The anti-aliasing submenu lists what the driver offers.
        EXPECT_EQ(viewer().trayMenu.popup()->at(7).items.size(), viewer().antialiasModes.size());
        EXPECT_EQ(test.tray.adds, 1);
        EXPECT_NE(viewer().dropTarget(), nullptr);
        EXPECT_TRUE(test.displayModes.switches.empty());
    });
    EXPECT_TRUE(inside);
    EXPECT_FALSE(viewer().trayMenu.isLoaded());
    EXPECT_EQ(viewer().trayIcon, nullptr);
    EXPECT_EQ(viewer().dropTarget(), nullptr);
    EXPECT_EQ(test.displayModes.restores, 0);
}

TEST_F(WindowBuildMenusTest, FullScreenStartSwitchesTheModeAndTheTeardownRestoresIt) {
    viewer().sceneState.viewControl.fullscreen = true;
    runPass([&] {
        ASSERT_EQ(test.displayModes.switches.size(), 1u);
        EXPECT_EQ(test.displayModes.switches[0], (std::pair<int, int>{240, 320}));
        EXPECT_EQ(test.displayModes.restores, 0);
    });
    EXPECT_EQ(test.displayModes.restores, 1);

    // A size the screen does not have changes nothing and restores nothing.
    test.displayModes.accept = false;
    runPass([] {});
    EXPECT_EQ(test.displayModes.restores, 1);
}

TEST_F(WindowBuildMenusTest, DisplaySizeChoiceRebuildsAtTheSamePlaceWithTheNewSize) {
    viewer().settings_.winX = 100;
    viewer().settings_.winY = 50;
    test.platform.eventLoop.post([&] {
        viewer().windowPosition_ = {100, 50};
        dispatchMenuCommand(viewer(), 40302);  // 1.5倍
    });
    ASSERT_TRUE(runWindowBuildPass(viewer()));
    ASSERT_EQ(viewer().runState, RunState::Restart);
    runPass([] {});
    ASSERT_EQ(test.windows.created.size(), 2u);
    const platform::MainWindowOptions& second = test.windows.created[1];
    EXPECT_EQ(second.x, 100);
    EXPECT_EQ(second.y, 50);
    EXPECT_EQ(second.width, 360);
    EXPECT_EQ(second.height, 480);
}

// A saved display factor of 2000 asked for a 48000-pixel window and the
// program did not start.
TEST_F(WindowBuildMenusTest, UnusableSavedSettingsStartWithTheirDefaultsAndStayInTheFile) {
    const auto dword = [](std::uint32_t number) {
        platform::RegistryValue value{platform::ValueType::Dword, std::vector<std::uint8_t>(4)};
        for (std::size_t i = 0; i < 4; ++i) {
            value.data[i] = static_cast<std::uint8_t>(number >> (8 * i));
        }
        return value;
    };
    {
        const auto key = test.registry().openKey(kSettingsKey, true);
        ASSERT_NE(key, nullptr);
        key->set("factor_size", dword(2000));
        key->set("factor_aa", dword(static_cast<std::uint32_t>(-3)));
        key->set("winx", dword(40));
        ASSERT_TRUE(key->close());
    }
    const std::string data = std::string(PLIMBO_SOURCE_DIR) + "/tests/fixtures/character.glj";
    ::testing::internal::CaptureStderr();
    const bool started = startUp(viewer(), data);
    runPass([] {});
    const std::string warnings = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(started);
    EXPECT_EQ(viewer().settings_.sizeFactor, 10);
    EXPECT_EQ(viewer().settings_.antialiasSamples, 4);
    EXPECT_EQ(viewer().settings_.winX, 40) << "usable values stay";
    ASSERT_EQ(test.windows.created.size(), 1u);
    EXPECT_EQ(test.windows.created[0].width, 200);  // the data file's window size
    EXPECT_EQ(test.windows.created[0].height, 300);
    EXPECT_NE(viewer().selectedPixelFormat, 0);
    // One line for each value replaced.
    std::vector<std::string> replaced;
    for (std::size_t at = warnings.find("plimbo: the saved"); at != std::string::npos;
         at = warnings.find("plimbo: the saved", at + 1)) {
        replaced.push_back(warnings.substr(at, warnings.find('\n', at) - at));
    }
    ASSERT_EQ(replaced.size(), 2u) << warnings;
    EXPECT_NE(replaced[0].find("\"factor_size\" 2000"), std::string::npos) << replaced[0];
    EXPECT_NE(replaced[1].find("\"factor_aa\" of -3"), std::string::npos) << replaced[1];

    // The file still holds what the user saved.
    const auto key = test.registry().openKey(kSettingsKey, false);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->query("factor_size")->data, dword(2000).data);
}

TEST_F(WindowBuildMenusTest, DroppedTextReachesTheDropTargetsCallback) {
    // What the window reports as dropped, and what the drop target hands
    // on: an address as browsers and terminals give it, with its line end,
    // arrives without the white space around it; nothing arrives for empty
    // or blank text.
    struct Case {
        const char* dropped;
        const char* handedOn;  // nullptr: the callback is not called
    };
    const Case cases[] = {
        {"http://127.0.0.1:9/feed.xml", "http://127.0.0.1:9/feed.xml"},
        {"http://127.0.0.1:9/feed.xml\n", "http://127.0.0.1:9/feed.xml"},
        {" \t https://example.com/a b.rss\r\n", "https://example.com/a b.rss"},
        {"\nhttp://127.0.0.1:9/x\n\n", "http://127.0.0.1:9/x"},
        {"", nullptr},
        {" \r\n\t", nullptr},
    };
    std::vector<std::string> received;
    const auto record = [](const std::string& utf8, void* user) {
        static_cast<std::vector<std::string>*>(user)->push_back(utf8);
    };
    runPass([&] {
        ASSERT_NE(test.windows.listener, nullptr);
        ASSERT_NE(viewer().dropTarget(), nullptr);
        viewer().dropTarget()->setCallback(record, &received);
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "dropped \"" << c.dropped << "\"");
            received.clear();
            test.windows.listener->textDropped(c.dropped);
            if (c.handedOn == nullptr) {
                EXPECT_TRUE(received.empty());
            } else {
                EXPECT_EQ(received, std::vector<std::string>{c.handedOn});
            }
        }
    });
}

}  // namespace
}  // namespace plimbo
