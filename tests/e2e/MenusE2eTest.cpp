// The program's menus on a real X server: the tray icon in an XEmbed tray
// (trayer) opens the tray menu and its quit item ends the program with exit
// code 0; Ctrl + right click opens the developer menu, whose 10fps item
// slows the paced frames; a double click on the tray icon hides the
// character and another shows it again; a message box that opens while a
// button is held on the character takes the mouse, and the tray icon and a
// drag work after it closed. Without trayer the tray menu is reached by
// Shift + right click on the character instead. (A display size chosen from
// the tray menu is in PlimboE2eTest, which can move the window first.)

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "harness/XSession.h"

namespace plimbo::e2e {
namespace {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

bool inPath(const std::string& tool) {
    return runCommand({"sh", "-c", "command -v " + tool}, {}, 5s).status == 0;
}

class MenusE2eTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::vector<std::string> missing = XSession::missingTools(true);
        if (!missing.empty()) {
            GTEST_SKIP() << "missing tool: " << missing.front();
        }
        std::string error;
        session = XSession::start({kScreenWidth, kScreenHeight, true}, error);
        ASSERT_NE(session, nullptr) << error;
        // PLIMBO_E2E_NO_TRAY tries the fallback where trayer is installed.
        withTray = inPath("trayer") && std::getenv("PLIMBO_E2E_NO_TRAY") == nullptr;
        if (withTray) {
            session->launch(
                {"trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width",
                 "64", "--height", "32", "--transparent", "false", "--SetDockType", "false"},
                "trayer");
            ASSERT_TRUE(session->waitForWindow("^panel$"));
        }
        const std::string runtime = session->directory() + "/runtime";
        ::mkdir(runtime.c_str(), 0700);
        program = &session->launch(
            {"sh", "-c",
             std::string("cd '") + PLIMBO_E2E_ASSETS + "' && exec '" + PLIMBO_E2E_PLIMBO + "'"},
            "plimbo",
            {"XDG_CONFIG_HOME=" + session->directory(), "XDG_RUNTIME_DIR=" + runtime,
             "PLIMBO_DEBUG=1",
             std::string("LSAN_OPTIONS=print_suppressions=0:suppressions=") + PLIMBO_E2E_LSAN});
        const auto found = session->waitForWindow("^Plimbo ぷりんぼ$", 20s);
        ASSERT_TRUE(found) << log();
        window = *found;
        const auto where = session->geometry(window);
        ASSERT_TRUE(where);
        geometry = *where;
        ASSERT_TRUE(waitUntil([&] { return count("paced frames") >= 1; }, 20s)) << log();
    }

    std::string log() const { return session->logOf("plimbo"); }
    int count(const std::string& text) const {
        const std::string all = log();
        int n = 0;
        for (std::size_t at = all.find(text); at != std::string::npos;
             at = all.find(text, at + 1)) {
            ++n;
        }
        return n;
    }
    // The frame rate of the last rate line.
    double lastRate() const {
        std::istringstream lines(log());
        std::string line;
        double rate = -1;
        while (std::getline(lines, line)) {
            unsigned frames = 0;
            unsigned ms = 0;
            const std::size_t at = line.find("paced frames: ");
            if (at != std::string::npos &&
                std::sscanf(line.c_str() + at, "paced frames: %u in %u ms", &frames, &ms) == 2 &&
                ms > 0) {
                rate = frames * 1000.0 / ms;
            }
        }
        return rate;
    }

    // A custard-coloured pixel of the tray icon in the tray's corner.
    std::optional<std::pair<int, int>> trayIcon() const {
        const auto shot = session->screenshot();
        if (!shot) {
            return std::nullopt;
        }
        for (int y = 0; y < 32; ++y) {
            for (int x = kScreenWidth - 64; x < kScreenWidth; ++x) {
                if (channelDistance(shot->at(x, y), Rgb{252, 216, 104}) < 12) {
                    return std::pair<int, int>{x, y};
                }
            }
        }
        return std::nullopt;
    }

    // Waits for the popup the last "menu at" line announced: keys sent
    // before it shows are lost.
    void waitForMenu(int menusBefore) {
        ASSERT_TRUE(waitUntil([&] { return count("menu at") > menusBefore; })) << log();
        const auto menu = lastAnnouncedMenu(log());
        ASSERT_TRUE(menu) << log();
        ASSERT_TRUE(session->waitForWindowOfSize(program->pid(), menu->width, menu->height))
            << "no popup of " << menu->width << "x" << menu->height << "\n"
            << log();
    }

    // Closes the popup the last "menu at" line announced with Escape and
    // waits until it is gone: a press sent while it is still up only closes
    // it.
    void closeMenu() {
        const auto menu = lastAnnouncedMenu(log());
        ASSERT_TRUE(menu) << log();
        ASSERT_TRUE(session->key("Escape"));
        EXPECT_TRUE(waitUntil([&] {
            return !session->waitForWindowOfSize(program->pid(), menu->width, menu->height, 0ms);
        })) << "the menu stayed open\n"
            << log();
    }

    // Opens the tray menu: a left press on the icon, or Shift + right click
    // on the character without a tray.
    void openTrayMenu() {
        const int before = count("menu at");
        if (withTray) {
            std::optional<std::pair<int, int>> icon;
            ASSERT_TRUE(waitUntil([&] { return (icon = trayIcon()).has_value(); }, 10s))
                << "the tray icon did not appear\n"
                << log();
            ASSERT_TRUE(session->movePointer(icon->first, icon->second));
            ASSERT_TRUE(session->click(1));
        } else {
            clickCharacter(3, "shift");
        }
        ASSERT_NO_FATAL_FAILURE(waitForMenu(before));
    }

    void clickCharacter(int button, const std::string& modifier) {
        ASSERT_TRUE(session->movePointer(geometry.x + geometry.width / 2,
                                         geometry.y + geometry.height / 2));
        ASSERT_EQ(session->tool({"xdotool", "keydown", modifier}).status, 0);
        ASSERT_TRUE(session->click(button));
        ASSERT_EQ(session->tool({"xdotool", "keyup", modifier}).status, 0);
    }

    void keys(const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            ASSERT_TRUE(session->key(name));
            std::this_thread::sleep_for(120ms);
        }
    }

    std::unique_ptr<XSession> session;
    ChildProcess* program = nullptr;
    std::uint32_t window = 0;
    WindowGeometry geometry;
    bool withTray = false;
};

TEST_F(MenusE2eTest, TrayMenuQuitItemEndsTheProgramWithExitCodeZero) {
    if (!withTray) {
        std::fprintf(stderr, "no trayer: the tray menu is opened by Shift + right click\n");
    } else {
        EXPECT_EQ(log().find("no notification area"), std::string::npos);
    }
    openTrayMenu();
    // The quit item is the last one: Up from no selection reaches it.
    keys({"Up", "Return"});
    const auto status = program->waitExit(10s);
    ASSERT_TRUE(status) << log();
    EXPECT_EQ(*status, 0) << log();
}

TEST_F(MenusE2eTest, DeveloperMenuTenFramesPerSecondSlowsThePacedFrames) {
    ASSERT_TRUE(waitUntil([&] { return count("paced frames") >= 3; }, 20s));
    const double before = lastRate();
    const int beforeMenu = count("menu at");
    clickCharacter(3, "ctrl");
    ASSERT_NO_FATAL_FAILURE(waitForMenu(beforeMenu));
    // Play, Stop, FrameRate: into it, its first item is 10fps.
    keys({"Down", "Down", "Down", "Right", "Return"});
    const int lines = count("paced frames");
    ASSERT_TRUE(waitUntil([&] { return count("paced frames") >= lines + 3; }, 20s)) << log();
    const double after = lastRate();
    EXPECT_LE(after, 11.0) << "before " << before;
    // The rate before is this run's at 60 frames a second, the default. How
    // far below 10 a loaded machine falls is not the menu's business (the
    // frames going on at all is checked by the wait above), but a run that
    // cannot draw clearly more than 10 at 60 cannot show that the item
    // works: it says so instead of passing.
    if (before <= 16.0) {
        GTEST_SKIP() << "this run draws " << before
                     << " frames a second at 60: too few to see the 10fps item work";
    }
    EXPECT_GT(before, after * 1.4);
}

TEST_F(MenusE2eTest, TrayDoubleClickHidesAndShowsTheCharacterAndASingleClickOpensTheMenu) {
    if (!withTray) {
        GTEST_SKIP() << "no trayer: the tray icon cannot be clicked";
    }
    std::optional<std::pair<int, int>> icon;
    ASSERT_TRUE(waitUntil([&] { return (icon = trayIcon()).has_value(); }, 10s))
        << "the tray icon did not appear\n"
        << log();
    const auto shown = [&] {
        return session->tool({"xdotool", "search", "--onlyvisible", "--name", "^Plimbo ぷりんぼ$"})
                   .status == 0;
    };
    const auto doubleClickIcon = [&] {
        return session
                   ->tool({"xdotool", "mousemove", std::to_string(icon->first),
                           std::to_string(icon->second), "click", "--repeat", "2", "--delay", "60",
                           "1"})
                   .status == 0;
    };
    ASSERT_TRUE(shown());
    const int menus = count("menu at");
    {
        SCOPED_TRACE("a double click hides the character and opens no menu");
        ASSERT_TRUE(doubleClickIcon());
        EXPECT_TRUE(waitUntil([&] { return !shown(); }, 5s)) << log();
        // Longer than any double-click interval: a menu would be open by now.
        std::this_thread::sleep_for(1500ms);
        EXPECT_EQ(count("menu at"), menus) << log();
    }
    {
        SCOPED_TRACE("a second double click shows it again");
        ASSERT_TRUE(doubleClickIcon());
        EXPECT_TRUE(waitUntil(shown, 5s)) << log();
        std::this_thread::sleep_for(1500ms);
        EXPECT_EQ(count("menu at"), menus) << log();
    }
    {
        SCOPED_TRACE("a single click opens the tray menu");
        ASSERT_TRUE(session->movePointer(icon->first, icon->second));
        ASSERT_TRUE(session->click(1));
        waitForMenu(menus);
        closeMenu();
        EXPECT_TRUE(shown());
    }
    EXPECT_TRUE(program->running());
}

TEST_F(MenusE2eTest, ABoxThatOpensWhileAButtonIsHeldTakesTheMouse) {
    const int centreX = geometry.x + geometry.width / 2;
    const int centreY = geometry.y + geometry.height / 2;
    ASSERT_TRUE(session->movePointer(centreX, centreY));
    ASSERT_TRUE(session->pressButton(3));
    // The new-mail box opens while the right button turns the character.
    const CommandResult notify = runCommand(
        {PLIMBO_E2E_PLIMBO, "--notify-mail", "300"},
        {"XDG_RUNTIME_DIR=" + session->directory() + "/runtime",
         std::string("LSAN_OPTIONS=print_suppressions=0:suppressions=") + PLIMBO_E2E_LSAN},
        20s);
    ASSERT_EQ(notify.status, 0) << notify.output;
    const auto box = session->waitForWindow("^POP3 NOTIFY$", 10s);
    ASSERT_TRUE(box) << log();
    ASSERT_TRUE(session->releaseButton(3));
    const auto boxGeometry = session->geometry(*box);
    ASSERT_TRUE(boxGeometry);
    {
        SCOPED_TRACE("the box takes a click on its OK button");
        // The only button, in the bottom right corner.
        ASSERT_TRUE(session->movePointer(boxGeometry->x + boxGeometry->width - 50,
                                         boxGeometry->y + boxGeometry->height - 25));
        ASSERT_TRUE(session->click(1));
        EXPECT_TRUE(waitUntil(
            [&] {
                return session
                           ->tool({"xdotool", "search", "--onlyvisible", "--name", "^POP3 NOTIFY$"})
                           .status != 0;
            },
            5s))
            << "the box is still open\n"
            << log();
    }
    if (withTray) {
        SCOPED_TRACE("the tray icon opens its menu afterwards");
        openTrayMenu();
        closeMenu();
    }
    {
        SCOPED_TRACE("a left drag moves the character");
        const auto before = session->geometry(window);
        ASSERT_TRUE(before);
        ASSERT_TRUE(session->movePointer(centreX, centreY));
        ASSERT_TRUE(session->pressButton(1));
        for (int step = 1; step <= 10; ++step) {
            ASSERT_TRUE(session->movePointer(centreX - 8 * step, centreY + 5 * step));
            std::this_thread::sleep_for(20ms);
        }
        ASSERT_TRUE(session->releaseButton(1));
        EXPECT_TRUE(waitUntil(
            [&] {
                const auto now = session->geometry(window);
                return now && now->x == before->x - 80 && now->y == before->y + 50;
            },
            5s))
            << log();
    }
    EXPECT_TRUE(program->running());
}

}  // namespace
}  // namespace plimbo::e2e
