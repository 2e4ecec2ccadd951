// The real program with the default character on one X screen of 2560 x 800
// that RandR divides into two monitors of 1280 x 800 side by side, as a
// desktop with two monitors looks to a program: a position saved on the
// right monitor is kept there and the greeting stands beside the character
// inside that monitor; a position on no monitor (a monitor since unplugged)
// lands on the primary one, one far off every screen at its corner with a
// warning; dragging the character across the boundary takes its balloon
// along; a monitor unplugged under the character brings it back; a long
// greeting beside a character at the middle of a screen stays whole on it;
// on monitors of different scale the window keeps its size and input region.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "harness/CharacterCopy.h"
#include "harness/XSession.h"

namespace plimbo::e2e {
namespace {

namespace fs = std::filesystem;

constexpr int kScreenWidth = 2560;
constexpr int kScreenHeight = 800;
constexpr int kMonitorWidth = 1280;
constexpr int kWindowWidth = 240;
constexpr int kWindowHeight = 320;
constexpr int kTailSize = 32;
// Loading the character takes a few seconds, far more in a sanitizer build.
constexpr auto kStartTimeout = 60s;
const std::string kMainWindowName = "^Plimbo ぷりんぼ$";

struct Point {
    int x = 0;
    int y = 0;
};

enum class Monitors { Both, LeftOnly };

// The default character's folder copied to `to`, its greeting (the
// message-table line "- <seconds> <hour> <text>") replaced by `text` shown
// for `seconds`.
bool copyCharacter(const fs::path& to, int seconds, const std::string& text, std::string& error) {
    return copyDefaultCharacter(
        to, [&](const std::string&) { return "- " + std::to_string(seconds) + " * " + text; },
        error);
}

void writeSettings(const fs::path& configHome, Point position) {
    fs::create_directories(configHome / "plimbo");
    std::ofstream file(configHome / "plimbo" / "Software-Plimbo.conf", std::ios::trunc);
    file << "# Plimbo settings. Lines: name, type, size in bytes, value.\n";
    // A dword is written as the unsigned number of its four bytes.
    file << "winx\tdword\t4\t" << static_cast<std::uint32_t>(position.x) << "\n";
    file << "winy\tdword\t4\t" << static_cast<std::uint32_t>(position.y) << "\n";
}

bool inside(const WindowGeometry& inner, int left, int top, int right, int bottom) {
    return inner.x >= left && inner.y >= top && inner.x + inner.width <= right &&
           inner.y + inner.height <= bottom;
}

std::string describe(const WindowGeometry& g) {
    return std::to_string(g.width) + "x" + std::to_string(g.height) + "+" + std::to_string(g.x) +
           "+" + std::to_string(g.y);
}

// The balloon's two windows: the rounded body and the tail below it.
struct Balloon {
    WindowGeometry body;
    WindowGeometry tail;
};

// The balloon beside the character at `at`, whole inside the monitor that
// spans [left, right): the tail hangs from the body's bottom row into the
// top rows of the character's window, within its width, so it points at
// the character.
bool besideOn(const Balloon& b, const WindowGeometry& at, int left, int right) {
    return inside(b.body, left, 0, right, kScreenHeight) &&
           inside(b.tail, left, 0, right, kScreenHeight) &&
           b.tail.y == b.body.y + b.body.height - 1 && b.tail.x >= at.x &&
           b.tail.x + kTailSize <= at.x + at.width && b.tail.y + kTailSize > at.y &&
           b.tail.y <= at.y + at.height / 8;
}

// The body on the character's right (the character in its monitor's left
// half) or on its left.
bool onTheRight(const Balloon& b, const WindowGeometry& at) {
    return b.body.x > at.x + at.width / 2;
}

class MonitorsE2eTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::vector<std::string> missing = XSession::missingTools(true);
        if (std::system("command -v xrandr > /dev/null 2>&1") != 0) {
            missing.push_back("xrandr");
        }
        if (!missing.empty()) {
            GTEST_SKIP() << "missing tool: " << missing.front();
        }
    }

    // A server with one screen of `width` x 800, RandR's one monitor on it.
    void startSession(int width) {
        std::string error;
        session = XSession::start({width, kScreenHeight, true}, error);
        ASSERT_NE(session, nullptr) << error;
        ASSERT_TRUE(waitUntil([&] { return (background = session->screenshot()).has_value(); }));
    }

    // Divides the screen into the left monitor (primary, with the screen's
    // output) and, for Both, the right one. Xvfb forgets client-made
    // monitors when it resets after its last client leaves (the session's
    // server does not reset), and has been seen to list them only once a Qt
    // program had connected: then one is started and stopped and the list
    // read again.
    void defineMonitors(Monitors monitors) {
        startSession(kScreenWidth);
        if (HasFatalFailure()) {
            return;
        }
        std::vector<std::vector<std::string>> commands = {
            {"xrandr", "--setmonitor", "L", "1280/338x800/211+0+0", "screen"}};
        if (monitors == Monitors::Both) {
            commands.push_back({"xrandr", "--setmonitor", "R", "1280/338x800/211+1280+0", "none"});
        }
        commands.push_back({"xrandr", "--output", "screen", "--primary"});
        for (const auto& command : commands) {
            ASSERT_EQ(session->tool(command).status, 0) << command[1] << " " << command[2];
        }
        const std::size_t expected = monitors == Monitors::Both ? 2 : 1;
        auto listed = [&] {
            const CommandResult list = session->tool({"xrandr", "--listmonitors"});
            return list.output.find("Monitors: " + std::to_string(expected) + "\n") !=
                       std::string::npos &&
                   list.output.find(" L ") != std::string::npos &&
                   (expected == 1 || list.output.find(" R ") != std::string::npos);
        };
        if (!listed()) {
            const std::string qtProgram = PLIMBO_E2E_RECORDER;
            ChildProcess& once = session->launch({qtProgram, "0", "0", "10", "10"}, "qt-once");
            session->waitForWindow("^plimbo click recorder$");
            once.terminate();
        }
        ASSERT_TRUE(listed()) << session->tool({"xrandr", "--listmonitors"}).output;
    }

    void startProgram(Point saved, int greetingSeconds = 30,
                      const std::string& greeting = "Hello from this monitor",
                      const std::vector<std::string>& extraEnvironment = {}) {
        const fs::path root = session->directory();
        std::string error;
        ASSERT_TRUE(copyCharacter(root / "character", greetingSeconds, greeting, error)) << error;
        writeSettings(root / "config", saved);
        const fs::path runtime = root / "runtime";
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
        std::vector<std::string> environment = {
            "XDG_CONFIG_HOME=" + (root / "config").string(), "XDG_RUNTIME_DIR=" + runtime.string(),
            "ALSOFT_DRIVERS=null",
            std::string("LSAN_OPTIONS=print_suppressions=0:suppressions=") + PLIMBO_E2E_LSAN};
        environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
        program = &session->launch({PLIMBO_E2E_PLIMBO}, "program", environment,
                                   (root / "character").string());
        const auto found = session->waitForWindow(kMainWindowName, kStartTimeout);
        ASSERT_TRUE(found) << session->logOf("program");
        window = *found;
        ASSERT_TRUE(waitUntil([&] { return opaquePoint().has_value(); }, kStartTimeout))
            << session->logOf("program");
    }

    std::optional<WindowGeometry> visibleWindow(const std::string& name) const {
        const CommandResult result =
            session->tool({"xdotool", "search", "--onlyvisible", "--name", name});
        if (result.status != 0) {
            return std::nullopt;
        }
        const unsigned long id = std::strtoul(result.output.c_str(), nullptr, 10);
        return id != 0 ? session->geometry(static_cast<std::uint32_t>(id)) : std::nullopt;
    }
    std::optional<WindowGeometry> character() const { return session->geometry(window); }

    std::optional<Balloon> balloon() const {
        const auto body = visibleWindow("^message$");
        const auto tail = visibleWindow("^balloon$");
        if (!body || !tail) {
            return std::nullopt;
        }
        return Balloon{*body, *tail};
    }
    // Until the balloon stands where `placed` says, with the character at `at`.
    bool waitForBalloon(const std::function<bool(const Balloon&, const WindowGeometry&)>& placed,
                        std::chrono::milliseconds timeout = 10s) {
        return waitUntil(
            [&] {
                last = balloon();
                const auto at = character();
                return last && at && placed(*last, *at);
            },
            timeout);
    }

    // A pixel of the character whose 7 x 7 neighbourhood differs from the
    // desktop, nearest the window's centre, outside the balloon.
    std::optional<Point> opaquePoint() const {
        const auto shot = session->screenshot();
        const auto at = character();
        if (!shot || !at) {
            return std::nullopt;
        }
        const auto body = balloon();
        auto covered = [&](int x, int y) {
            if (body && (body->body.contains(x, y) || body->tail.contains(x, y))) {
                return false;
            }
            return channelDistance(shot->at(x, y), background->at(x, y)) > 60;
        };
        std::optional<Point> best;
        double bestDistance = 1e18;
        for (int y = at->y + 3; y < at->y + at->height - 3; y += 2) {
            for (int x = at->x + 3; x < at->x + at->width - 3; x += 2) {
                bool all = true;
                for (int dy = -3; dy <= 3 && all; ++dy) {
                    for (int dx = -3; dx <= 3 && all; ++dx) {
                        all = covered(x + dx, y + dy);
                    }
                }
                const double distance =
                    std::hypot(x - at->x - at->width / 2, y - at->y - at->height / 2);
                if (all && distance < bestDistance) {
                    bestDistance = distance;
                    best = Point{x, y};
                }
            }
        }
        return best;
    }

    // The window keeps the frame's size in device pixels, and a pixel of the
    // character that shows is one that takes clicks.
    void expectUnscaledWithItsInputRegion() {
        const auto at = character();
        ASSERT_TRUE(at);
        EXPECT_EQ(at->width, kWindowWidth);
        EXPECT_EQ(at->height, kWindowHeight);
        const auto seen = opaquePoint();
        ASSERT_TRUE(seen);
        const auto region = session->inputRegion(window);
        ASSERT_TRUE(region);
        ASSERT_FALSE(region->empty());
        bool takesClicks = false;
        for (const WindowGeometry& r : *region) {
            EXPECT_TRUE(inside(r, 0, 0, kWindowWidth, kWindowHeight)) << describe(r);
            takesClicks = takesClicks || r.contains(seen->x - at->x, seen->y - at->y);
        }
        EXPECT_TRUE(takesClicks) << seen->x << "," << seen->y << " in " << describe(*at);
    }

    bool drag(Point from, int dx, int dy, int steps) const {
        if (!session->movePointer(from.x, from.y) || !session->pressButton(1)) {
            return false;
        }
        for (int step = 1; step <= steps; ++step) {
            if (!session->movePointer(from.x + dx * step / steps, from.y + dy * step / steps)) {
                return false;
            }
        }
        return session->releaseButton(1);
    }

    std::unique_ptr<XSession> session;
    std::optional<Screenshot> background;
    ChildProcess* program = nullptr;
    std::uint32_t window = 0;
    std::optional<Balloon> last;
};

TEST_F(MonitorsE2eTest, OnTheRightMonitorTheCharacterStaysAndGreetsBesideItself) {
    ASSERT_NO_FATAL_FAILURE(defineMonitors(Monitors::Both));
    ASSERT_NO_FATAL_FAILURE(startProgram({1700, 200}));
    const auto at = character();
    ASSERT_TRUE(at);
    EXPECT_EQ(at->x, 1700) << "a position on the right monitor was moved";
    EXPECT_EQ(at->y, 200);
    EXPECT_EQ(at->width, kWindowWidth);
    EXPECT_EQ(at->height, kWindowHeight);
    // 1700 is left of the right monitor's middle (1280 + 520): the balloon
    // goes to the character's right, inside the right monitor.
    EXPECT_TRUE(waitForBalloon([](const Balloon& b, const WindowGeometry& now) {
        return besideOn(b, now, kMonitorWidth, kScreenWidth) && onTheRight(b, now);
    })) << (last ? describe(last->body) + " tail " + describe(last->tail) : "no balloon");
}

TEST_F(MonitorsE2eTest, APositionOnNoMonitorLandsOnThePrimaryMonitor) {
    // The right monitor is gone: the right half of the screen shows nothing.
    ASSERT_NO_FATAL_FAILURE(defineMonitors(Monitors::LeftOnly));
    ASSERT_NO_FATAL_FAILURE(startProgram({1700, 200}));
    const auto at = character();
    ASSERT_TRUE(at);
    EXPECT_EQ(at->x, kMonitorWidth - kWindowWidth);
    EXPECT_EQ(at->y, 200);
    EXPECT_TRUE(waitForBalloon([](const Balloon& b, const WindowGeometry& now) {
        return besideOn(b, now, 0, kMonitorWidth) && !onTheRight(b, now);
    })) << (last ? describe(last->body) + " tail " + describe(last->tail) : "no balloon");
    EXPECT_EQ(session->logOf("program").find("far off"), std::string::npos);
}

TEST_F(MonitorsE2eTest, APositionFarOffEveryScreenStartsAtThePrimarysCornerWithAWarning) {
    ASSERT_NO_FATAL_FAILURE(defineMonitors(Monitors::Both));
    ASSERT_NO_FATAL_FAILURE(startProgram({100000, -70000}));
    const auto at = character();
    ASSERT_TRUE(at);
    EXPECT_EQ(at->x, 0);
    EXPECT_EQ(at->y, 0);
    const std::string log = session->logOf("program");
    const auto warning = log.find("far off every screen");
    ASSERT_NE(warning, std::string::npos) << log;
    EXPECT_EQ(log.find("far off every screen", warning + 1), std::string::npos) << log;
    // The settings file is left as it was.
    std::ifstream settings(fs::path(session->directory()) / "config" / "plimbo" /
                           "Software-Plimbo.conf");
    const std::string text((std::istreambuf_iterator<char>(settings)),
                           std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("winx\tdword\t4\t100000"), std::string::npos) << text;
    EXPECT_TRUE(program->running());
}

TEST_F(MonitorsE2eTest, DraggingAcrossTheBoundaryTakesTheBalloonAlong) {
    ASSERT_NO_FATAL_FAILURE(defineMonitors(Monitors::Both));
    // Right of the left monitor's middle (520): the balloon on the left.
    ASSERT_NO_FATAL_FAILURE(startProgram({900, 200}));
    ASSERT_TRUE(waitForBalloon([](const Balloon& b, const WindowGeometry& now) {
        return besideOn(b, now, 0, kMonitorWidth) && !onTheRight(b, now);
    })) << (last ? describe(last->body) + " tail " + describe(last->tail) : "no balloon");

    const auto from = opaquePoint();
    ASSERT_TRUE(from);
    ASSERT_TRUE(drag(*from, 800, 0, 40));
    ASSERT_TRUE(waitUntil([&] {
        const auto now = character();
        return now && now->x >= kMonitorWidth;
    })) << describe(*character());
    // Now left of the right monitor's middle: on the character's right,
    // inside the right monitor.
    EXPECT_TRUE(waitForBalloon([](const Balloon& b, const WindowGeometry& now) {
        return besideOn(b, now, kMonitorWidth, kScreenWidth) && onTheRight(b, now);
    })) << (last ? describe(last->body) + " tail " + describe(last->tail) : "no balloon")
        << " character " << describe(*character());
}

TEST_F(MonitorsE2eTest, AMonitorUnpluggedUnderTheCharacterBringsItBack) {
    ASSERT_NO_FATAL_FAILURE(defineMonitors(Monitors::Both));
    ASSERT_NO_FATAL_FAILURE(startProgram({1700, 200}));
    ASSERT_TRUE(waitForBalloon([](const Balloon& b, const WindowGeometry& now) {
        return besideOn(b, now, kMonitorWidth, kScreenWidth);
    }));
    ASSERT_EQ(session->tool({"xrandr", "--delmonitor", "R"}).status, 0);
    EXPECT_TRUE(waitUntil([&] {
        const auto now = character();
        return now && now->x == kMonitorWidth - kWindowWidth && now->y == 200;
    })) << describe(*character());
    EXPECT_TRUE(waitForBalloon([](const Balloon& b, const WindowGeometry& now) {
        return besideOn(b, now, 0, kMonitorWidth);
    })) << (last ? describe(last->body) + " tail " + describe(last->tail) : "no balloon");
}

// A long greeting beside a character at the middle of a monitor used to run
// off the monitor's edge, its first characters unreadable.
TEST_F(MonitorsE2eTest, ALongGreetingBesideACharacterAtTheMiddleStaysOnTheScreen) {
    // One plain screen of the size of a monitor, as most desktops have.
    ASSERT_NO_FATAL_FAILURE(startSession(kMonitorWidth));
    std::string longLine;
    while (longLine.size() < 120) {
        longLine += "Plimbo says hello. ";
    }
    longLine.resize(120);
    // The middle of the monitor, as the balloon's side rule counts it.
    ASSERT_NO_FATAL_FAILURE(startProgram({(kMonitorWidth - kWindowWidth) / 2, 300}, 30, longLine));
    ASSERT_TRUE(waitForBalloon([](const Balloon& b, const WindowGeometry&) {
        return b.body.width > kMonitorWidth / 2;
    })) << (last ? describe(last->body) : "no balloon");
    EXPECT_TRUE(waitForBalloon([](const Balloon& b, const WindowGeometry& now) {
        return besideOn(b, now, 0, kMonitorWidth);
    })) << (last ? describe(last->body) + " tail " + describe(last->tail) : "no balloon");
}

// The desktop scales the right monitor by 2: the program's Qt runs unscaled
// everywhere, so the window and its input region stay those of the frame
// when the character moves there.
TEST_F(MonitorsE2eTest, OnMonitorsOfDifferentScaleTheWindowKeepsItsSizeAndInputRegion) {
    ASSERT_NO_FATAL_FAILURE(defineMonitors(Monitors::Both));
    ASSERT_NO_FATAL_FAILURE(
        startProgram({900, 200}, 30, "Hello from this monitor",
                     {"QT_ENABLE_HIGHDPI_SCALING=1", "QT_SCREEN_SCALE_FACTORS=L=1;R=2"}));
    {
        SCOPED_TRACE("on the left monitor, scale 1");
        expectUnscaledWithItsInputRegion();
    }
    const auto from = opaquePoint();
    ASSERT_TRUE(from);
    ASSERT_TRUE(drag(*from, 800, 0, 40));
    ASSERT_TRUE(waitUntil([&] {
        const auto now = character();
        return now && now->x >= kMonitorWidth;
    })) << describe(*character());
    ASSERT_TRUE(waitUntil([&] { return opaquePoint().has_value(); }));
    {
        SCOPED_TRACE("on the right monitor, scale 2");
        expectUnscaledWithItsInputRegion();
    }
}

}  // namespace
}  // namespace plimbo::e2e
