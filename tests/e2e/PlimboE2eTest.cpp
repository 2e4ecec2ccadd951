// The real program with the default character on a real X server, as a
// user sees it: the character over the desktop with its greeting balloon
// beside it, the pause key, a right click on the head, dragging and turning,
// clicks through the transparent pixels, a display-size change that builds
// the window again, the joint-edit marker while a joint is bent, a feed
// item in a balloon whose link opens on a double click, and Esc. Each test
// is one program start; it runs in a copy of the default character's folder
// whose greeting is shorter, with settings, runtime folder and sound driver
// of its own. Without any display, the program says so and exits.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <unistd.h>

#include "LoopbackHttpServer.h"
#include "harness/CharacterCopy.h"
#include "harness/XSession.h"
#include "resources/BalloonTails.h"
#include "resources/ProgramMenus.h"
#include "resources/ResourceIds.h"

namespace plimbo::e2e {
namespace {

namespace fs = std::filesystem;

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
// The click recorder covers the left half; the right half shows the root.
constexpr int kBelowWidth = 400;
constexpr int kWindowWidth = 240;
constexpr int kWindowHeight = 320;
// The greeting's seconds on screen in the test copy (6 in the real one).
constexpr int kGreetingSeconds = 3;
// Loading the character takes a few seconds, far more in a sanitizer build.
constexpr auto kStartTimeout = 60s;
const std::string kMainWindowName = "^Plimbo ぷりんぼ$";

struct Point {
    int x = 0;
    int y = 0;
};

// The default character's folder copied to `to`, with the greeting (the
// message-table line of action "-") shown for `seconds`.
bool copyCharacter(const fs::path& to, int seconds, std::string& error) {
    // "- <seconds> <hour> <text>": the bytes of the text stay as they are.
    return copyDefaultCharacter(
        to,
        [seconds](const std::string& line) {
            const auto secondsEnd = line.find(' ', 2);
            return secondsEnd == std::string::npos
                       ? line
                       : "- " + std::to_string(seconds) + line.substr(secondsEnd);
        },
        error);
}

// The character in `folder` (a copy made by copyCharacter) as the plain data
// file "data.txt" with an "rss:" address and a message every 1 to 2 seconds,
// its message table beside it under that name. Without "message.xml": its
// long chats would hold the balloon for the feed back.
bool readFeed(const fs::path& folder, const std::string& url, std::string& error) {
    std::ifstream in(folder / "data.txt", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string key = "\nrandomMessage: ";
    const auto at = text.find(key);
    if (at == std::string::npos) {
        error = "no randomMessage line in data.txt";
        return false;
    }
    const auto end = text.find('\n', at + 1);
    const std::string changed = text.substr(0, at) + key + "1 2\nrss: " + url + text.substr(end);
    std::ofstream(folder / "data.txt", std::ios::binary | std::ios::trunc) << changed;
    std::error_code code;
    fs::remove(folder / "message.xml", code);
    fs::copy_file(folder / "data.glj.txt", folder / "data.txt.txt",
                  fs::copy_options::overwrite_existing, code);
    if (code) {
        error = "cannot copy the message table: " + code.message();
        return false;
    }
    return true;
}

// The settings key file with a saved window position.
void writeSettings(const fs::path& configHome, std::optional<Point> position) {
    fs::create_directories(configHome / "plimbo");
    std::ofstream file(configHome / "plimbo" / "Software-Plimbo.conf", std::ios::trunc);
    file << "# Plimbo settings. Lines: name, type, size in bytes, value.\n";
    if (position) {
        file << "winx\tdword\t4\t" << position->x << "\n";
        file << "winy\tdword\t4\t" << position->y << "\n";
    }
}

// The pink of the hearts that a pat on the head makes rise above it.
bool isHeartPink(Rgb c) {
    return c.r >= 180 && c.g <= 170 && c.b >= 100 && c.r - c.g >= 60;
}

class PlimboE2eTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::vector<std::string> missing = XSession::missingTools(withCompositor);
        if (!missing.empty()) {
            GTEST_SKIP() << "missing tool: " << missing.front();
        }
        std::string error;
        session = XSession::start({kScreenWidth, kScreenHeight, withCompositor}, error);
        ASSERT_NE(session, nullptr) << error;
        session->launch({PLIMBO_E2E_RECORDER, "0", "0", std::to_string(kBelowWidth),
                         std::to_string(kScreenHeight)},
                        "below");
        ASSERT_TRUE(session->waitForWindow("^plimbo click recorder$"));
        ASSERT_TRUE(waitUntil([&] {
            background = session->screenshot();
            return background && background->at(10, 10) != background->at(kBelowWidth + 10, 10);
        }));
    }

    // Starts the program in a fresh copy of the character and waits until
    // its first frame is on the screen.
    // `feedUrl`: the character reads that feed and talks every few seconds.
    void startProgram(std::optional<Point> savedPosition,
                      const std::vector<std::string>& extraEnvironment = {},
                      const std::string& feedUrl = {}) {
        const fs::path root = session->directory();
        std::string error;
        ASSERT_TRUE(copyCharacter(root / "character", kGreetingSeconds, error)) << error;
        std::vector<std::string> argv = {PLIMBO_E2E_PLIMBO};
        if (!feedUrl.empty()) {
            ASSERT_TRUE(readFeed(root / "character", feedUrl, error)) << error;
            argv.push_back("data.txt");
        }
        writeSettings(root / "config", savedPosition);
        const fs::path runtime = root / "runtime";
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
        std::vector<std::string> environment = {
            "XDG_CONFIG_HOME=" + (root / "config").string(), "XDG_RUNTIME_DIR=" + runtime.string(),
            "ALSOFT_DRIVERS=null",
            // The debug lines tell when a menu opens and what a key did.
            "PLIMBO_DEBUG=1",
            std::string("LSAN_OPTIONS=print_suppressions=0:suppressions=") + PLIMBO_E2E_LSAN};
        environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
        program = &session->launch(argv, "program", environment, (root / "character").string());
        const auto found = session->waitForWindow(kMainWindowName, kStartTimeout);
        ASSERT_TRUE(found) << session->logOf("program");
        window = *found;
        const auto where = session->geometry(window);
        ASSERT_TRUE(where);
        geometry = *where;
        ASSERT_TRUE(waitForCharacter(kStartTimeout)) << session->logOf("program");
    }

    // Until the character (not just its balloon) shows in the window.
    bool waitForCharacter(std::chrono::milliseconds timeout) {
        return waitUntil(
            [&] {
                balloons = balloonRects();
                shot = session->screenshot();
                return shot && opaquePoint().has_value();
            },
            timeout);
    }

    // The balloon's two windows while they are shown.
    std::optional<WindowGeometry> visibleWindow(const std::string& name) const {
        const CommandResult result =
            session->tool({"xdotool", "search", "--onlyvisible", "--name", name});
        if (result.status != 0) {
            return std::nullopt;
        }
        const unsigned long id = std::strtoul(result.output.c_str(), nullptr, 10);
        return id != 0 ? session->geometry(static_cast<std::uint32_t>(id)) : std::nullopt;
    }
    std::vector<WindowGeometry> balloonRects() const {
        std::vector<WindowGeometry> rects;
        for (const char* name : {"^message$", "^balloon$"}) {
            if (const auto rect = visibleWindow(name)) {
                rects.push_back(*rect);
            }
        }
        return rects;
    }
    bool underBalloon(int x, int y) const {
        return std::any_of(balloons.begin(), balloons.end(),
                           [&](const WindowGeometry& r) { return r.contains(x, y); });
    }

    bool isBackground(const Screenshot& picture, int x, int y) const {
        return picture.at(x, y) == background->at(x, y);
    }
    bool isCovered(int x, int y) const {
        return channelDistance(shot->at(x, y), background->at(x, y)) > 60;
    }
    // A pixel of the character whose 7 x 7 neighbourhood is covered too,
    // nearest the window's centre.
    std::optional<Point> opaquePoint() const {
        std::optional<Point> best;
        double bestDistance = 1e18;
        const Point centre{geometry.x + geometry.width / 2, geometry.y + geometry.height / 2};
        for (int y = geometry.y + 3; y < geometry.y + geometry.height - 3; y += 2) {
            for (int x = geometry.x + 3; x < geometry.x + geometry.width - 3; x += 2) {
                bool all = true;
                for (int dy = -3; dy <= 3 && all; ++dy) {
                    for (int dx = -3; dx <= 3 && all; ++dx) {
                        all = isCovered(x + dx, y + dy) && !underBalloon(x + dx, y + dy);
                    }
                }
                const double distance = std::hypot(x - centre.x, y - centre.y);
                if (all && distance < bestDistance) {
                    bestDistance = distance;
                    best = Point{x, y};
                }
            }
        }
        return best;
    }
    // The character's body: the rows of the window that differ from the
    // desktop, from the lowest one up to the first gap of two rows (what
    // floats above a gap, such as the hearts, is not the body).
    std::optional<WindowGeometry> bodyBounds(const Screenshot& picture) const {
        int bottom = -1;
        int top = -1;
        int left = geometry.x + geometry.width;
        int right = geometry.x - 1;
        int gap = 0;
        for (int y = geometry.y + geometry.height - 1; y >= geometry.y && gap < 2; --y) {
            bool any = false;
            for (int x = geometry.x; x < geometry.x + geometry.width; ++x) {
                if (!underBalloon(x, y) && !isBackground(picture, x, y)) {
                    any = true;
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
            if (any) {
                bottom = bottom < 0 ? y : bottom;
                top = y;
                gap = 0;
            } else if (bottom >= 0) {
                ++gap;
            }
        }
        if (bottom < 0) {
            return std::nullopt;
        }
        return WindowGeometry{left, top, right - left + 1, bottom - top + 1};
    }
    // Heart-pink pixels in the window above the body.
    int heartsAbove(const Screenshot& picture) const {
        const auto body = bodyBounds(picture);
        const int limit = body ? body->y : geometry.y + geometry.height;
        int count = 0;
        for (int y = geometry.y; y < limit; ++y) {
            for (int x = geometry.x; x < geometry.x + geometry.width; ++x) {
                count += !underBalloon(x, y) && isHeartPink(picture.at(x, y)) ? 1 : 0;
            }
        }
        return count;
    }
    // Pixels of the window, outside the balloon, that differ between two pictures.
    int differences(const Screenshot& a, const Screenshot& b) const {
        int count = 0;
        for (int y = geometry.y; y < geometry.y + geometry.height; ++y) {
            for (int x = geometry.x; x < geometry.x + geometry.width; ++x) {
                count += !underBalloon(x, y) && a.at(x, y) != b.at(x, y) ? 1 : 0;
            }
        }
        return count;
    }
    // Until two shots half a second apart show the same picture of the
    // character (still == true) or a different one (still == false); at
    // most `timeout`, however slow the machine.
    bool waitForPicture(bool still, std::chrono::milliseconds timeout = 30s) const {
        return waitUntil(
            [&] {
                const Screenshot first = takeShot();
                std::this_thread::sleep_for(500ms);
                return (differences(first, takeShot()) == 0) == still;
            },
            timeout);
    }
    Screenshot takeShot() const {
        std::optional<Screenshot> picture;
        EXPECT_TRUE(waitUntil([&] { return (picture = session->screenshot()).has_value(); }));
        return picture ? *picture : Screenshot();
    }
    // A press held long enough for a frame to see it, as a hand does.
    bool heldClick(Point at, int button, const std::vector<std::string>& modifiers = {}) const {
        std::vector<std::string> command = {"xdotool", "mousemove", std::to_string(at.x),
                                            std::to_string(at.y)};
        for (const std::string& key : modifiers) {
            command.insert(command.end(), {"keydown", key});
        }
        command.insert(command.end(), {"mousedown", std::to_string(button), "sleep", "0.15",
                                       "mouseup", std::to_string(button)});
        for (const std::string& key : modifiers) {
            command.insert(command.end(), {"keyup", key});
        }
        return session->tool(command).status == 0;
    }
    bool drag(Point from, int button, int dx, int dy, int steps) const {
        if (!session->movePointer(from.x, from.y) || !session->pressButton(button)) {
            return false;
        }
        for (int step = 1; step <= steps; ++step) {
            if (!session->movePointer(from.x + dx * step / steps, from.y + dy * step / steps)) {
                return false;
            }
        }
        return session->releaseButton(button);
    }
    // The key goes to the window under the pointer, so the pointer goes on
    // the character as it is drawn now (an older picture may show it
    // elsewhere, and the key would reach the desktop below).
    bool keyOverCharacter(const std::string& keysym) {
        shot = takeShot();
        const auto at = opaquePoint();
        // There is no window manager here to give the window the keyboard
        // when it is clicked; the clients' own requests race instead, and
        // under load the click recorder below could keep it after the
        // character was dragged. Focus it as a window manager would.
        return at && session->movePointer(at->x, at->y) &&
               session->tool({"xdotool", "windowfocus", "--sync", std::to_string(window)}).status ==
                   0 &&
               session->key(keysym);
    }
    // Space over the character until the program says it took the key and
    // is now `playing` or not. Under load a press can go astray; pressing
    // again on a picture that merely settles late would undo one that
    // arrived, so the program's own line decides.
    bool spaceUntilTaken(bool playing) {
        const auto said = [&] {
            const std::string log = session->logOf("program");
            std::vector<std::string> lines;
            for (std::size_t at = log.find("space: "); at != std::string::npos;
                 at = log.find("space: ", at + 1)) {
                lines.push_back(log.substr(at, log.find('\n', at) - at));
            }
            return lines;
        };
        const std::string wanted = playing ? "space: playing" : "space: stopped";
        for (int attempt = 0; attempt < 3; ++attempt) {
            const std::size_t before = said().size();
            if (!keyOverCharacter("space")) {
                return false;
            }
            std::vector<std::string> now;
            if (waitUntil([&] { return (now = said()).size() > before; }, 10s)) {
                return now.back() == wanted;
            }
        }
        return false;
    }
    bool windowAt(int x, int y) const {
        const auto now = session->geometry(window);
        return now && now->x == x && now->y == y;
    }
    void expectEscapeQuits() {
        ASSERT_TRUE(keyOverCharacter("Escape"));
        const auto status = program->waitExit(20s);
        ASSERT_TRUE(status) << session->logOf("program");
        EXPECT_EQ(*status, 0) << session->logOf("program");
    }

    // Whether xcompmgr runs on the display (set before SetUp).
    bool withCompositor = true;
    std::unique_ptr<XSession> session;
    std::optional<Screenshot> background;
    std::optional<Screenshot> shot;
    ChildProcess* program = nullptr;
    std::uint32_t window = 0;
    WindowGeometry geometry;
    std::vector<WindowGeometry> balloons;
};

TEST_F(PlimboE2eTest, OnTheRightHalfItGreetsShowsTheDesktopPausesPlaysTheHeadAndQuits) {
    const Point saved{480, 200};
    ASSERT_NO_FATAL_FAILURE(startProgram(saved));
    EXPECT_EQ(geometry.x, saved.x);
    EXPECT_EQ(geometry.y, saved.y);
    EXPECT_EQ(geometry.width, kWindowWidth);
    EXPECT_EQ(geometry.height, kWindowHeight);

    {
        SCOPED_TRACE("the greeting balloon beside the character");
        std::optional<WindowGeometry> body;
        std::optional<WindowGeometry> tail;
        ASSERT_TRUE(waitUntil(
            [&] {
                return (body = visibleWindow("^message$")) && (tail = visibleWindow("^balloon$"));
            },
            10s))
            << session->logOf("program");
        // On the right half the balloon stands to the left, its right edge
        // at 0.3 of the window's width, its tail below that edge pointing
        // down towards the character, its bottom an eighth down the window.
        EXPECT_LT(body->x, saved.x);
        EXPECT_EQ(body->x + body->width, saved.x + kWindowWidth * 3 / 10);
        EXPECT_EQ(body->y, std::max(1, saved.y + kWindowHeight / 8 - body->height));
        EXPECT_EQ(tail->x, body->x + body->width - 32);
        EXPECT_EQ(tail->y, body->y + body->height - 1);
        const Screenshot picture = takeShot();
        int white = 0;
        int dark = 0;
        int inner = 0;
        for (int y = body->y + 8; y < body->y + body->height - 8; ++y) {
            for (int x = body->x + 8; x < body->x + body->width - 8; ++x) {
                const Rgb c = picture.at(x, y);
                white += c.r >= 245 && c.g >= 245 && c.b >= 245 ? 1 : 0;
                dark += std::max({c.r, c.g, c.b}) < 100 ? 1 : 0;
                ++inner;
            }
        }
        EXPECT_GT(white, inner * 6 / 10) << "a white balloon";
        EXPECT_GT(dark, inner / 100) << "with dark text";
        // Rounded: the very corners show the desktop, and the transparent
        // colour never shows itself.
        EXPECT_TRUE(isBackground(picture, body->x, body->y));
        EXPECT_TRUE(isBackground(picture, body->x + body->width - 1, body->y + body->height - 1));
        int green = 0;
        int clear = 0;
        for (const WindowGeometry& part : {*body, *tail}) {
            for (int y = part.y; y < part.y + part.height; ++y) {
                for (int x = part.x; x < part.x + part.width; ++x) {
                    green += picture.at(x, y) == Rgb{0, 255, 0} ? 1 : 0;
                    clear += isBackground(picture, x, y) ? 1 : 0;
                }
            }
        }
        EXPECT_EQ(green, 0);
        EXPECT_GT(clear, 32 * 32 / 4) << "the tail's corner is transparent";
    }

    balloons = balloonRects();
    const std::optional<WindowGeometry> greeting = visibleWindow("^message$");
    {
        SCOPED_TRACE("space stops the animation");
        // It moves now, so that standing still below is the key's doing.
        ASSERT_TRUE(waitForPicture(false)) << "the character does not move";
        ASSERT_TRUE(spaceUntilTaken(false)) << session->logOf("program");
        ASSERT_TRUE(waitForPicture(true)) << "the character did not stop";
        // And it stays stopped.
        const Screenshot first = takeShot();
        std::this_thread::sleep_for(1s);
        const Screenshot second = takeShot();
        const std::vector<WindowGeometry> later = balloonRects();
        balloons.insert(balloons.end(), later.begin(), later.end());
        EXPECT_EQ(differences(first, second), 0);

        SCOPED_TRACE("the desktop shows through outside the character's outline");
        const auto region = session->inputRegion(window);
        ASSERT_TRUE(region);
        int outline = 0;
        int covered = 0;
        for (int y = geometry.y; y < geometry.y + geometry.height; ++y) {
            for (int x = geometry.x; x < geometry.x + geometry.width; ++x) {
                if (underBalloon(x, y)) {
                    continue;
                }
                const bool inOutline =
                    std::any_of(region->begin(), region->end(), [&](const WindowGeometry& r) {
                        return r.contains(x - geometry.x, y - geometry.y);
                    });
                if (inOutline) {
                    ++outline;
                    covered += isBackground(second, x, y) ? 0 : 1;
                } else {
                    ASSERT_TRUE(isBackground(second, x, y)) << x << "," << y;
                }
            }
        }
        const int area = kWindowWidth * kWindowHeight;
        EXPECT_GT(outline, area / 20);
        EXPECT_LT(outline, area * 3 / 4);
        EXPECT_GT(covered, outline * 8 / 10) << "the character is drawn inside its outline";

        SCOPED_TRACE("space again resumes it");
        ASSERT_TRUE(spaceUntilTaken(true)) << session->logOf("program");
        EXPECT_TRUE(waitForPicture(false)) << "the character did not move again";
    }
    {
        SCOPED_TRACE("the greeting goes after its display time");
        ASSERT_TRUE(greeting);
        EXPECT_TRUE(waitUntil(
            [&] {
                const auto now = visibleWindow("^message$");
                return !now || now->width != greeting->width || now->height != greeting->height;
            },
            std::chrono::seconds(kGreetingSeconds + 8)));
    }
    balloons = balloonRects();
    {
        SCOPED_TRACE("a right click on the head plays the head's action");
        // The opening action's hearts have gone before the pat.
        ASSERT_TRUE(waitUntil([&] { return heartsAbove(takeShot()) == 0; }, 10s));
        shot = takeShot();
        const auto body = bodyBounds(*shot);
        ASSERT_TRUE(body);
        const Point head{body->x + body->width / 2, body->y + body->height / 4};
        ASSERT_TRUE(heldClick(head, 3));
        EXPECT_TRUE(waitUntil([&] { return heartsAbove(takeShot()) > 60; }, 4s))
            << "no hearts rose above the head";
        EXPECT_TRUE(windowAt(saved.x, saved.y)) << "a right click does not move the window";
    }
    expectEscapeQuits();
}

TEST_F(PlimboE2eTest, OverAnotherWindowItDragsTurnsAndLetsClicksThrough) {
    ASSERT_NO_FATAL_FAILURE(startProgram(std::nullopt));
    {
        SCOPED_TRACE("a click on a transparent pixel reaches the window below");
        std::optional<Point> clear;
        for (int y = geometry.y + 2; y < geometry.y + 60 && !clear; y += 4) {
            for (int x = geometry.x + 2; x < geometry.x + 60 && !clear; x += 4) {
                if (!underBalloon(x, y) && isBackground(*shot, x, y)) {
                    clear = Point{x, y};
                }
            }
        }
        ASSERT_TRUE(clear);
        ASSERT_LT(clear->x, kBelowWidth);
        ASSERT_TRUE(session->movePointer(clear->x, clear->y) && session->click(1));
        const std::string line =
            "click 1 " + std::to_string(clear->x) + " " + std::to_string(clear->y);
        EXPECT_TRUE(waitUntil([&] {
            return session->logOf("below").find(line) != std::string::npos;
        })) << session->logOf("below");
    }
    {
        SCOPED_TRACE("a left drag moves the window by the drag distance");
        const auto start = opaquePoint();
        ASSERT_TRUE(start);
        const std::string clicksBefore = session->logOf("below");
        ASSERT_TRUE(drag(*start, 1, 60, 42, 6));
        EXPECT_TRUE(waitUntil([&] { return windowAt(geometry.x + 60, geometry.y + 42); }))
            << session->logOf("program");
        EXPECT_EQ(session->logOf("below"), clicksBefore) << "the drag reached the window below";
        const auto now = session->geometry(window);
        ASSERT_TRUE(now);
        geometry = *now;
    }
    balloons = balloonRects();
    {
        SCOPED_TRACE("a right drag turns the character and leaves the window in place");
        ASSERT_TRUE(waitForCharacter(5s));
        ASSERT_TRUE(waitForPicture(false)) << "the character does not move";
        // Stopped, so that a change of the picture below is the turn's.
        ASSERT_TRUE(spaceUntilTaken(false)) << session->logOf("program");
        ASSERT_TRUE(waitForPicture(true)) << "the character did not stop";
        const Screenshot before = takeShot();
        shot = before;
        const auto body = bodyBounds(before);
        ASSERT_TRUE(body);
        // On the plate's rim, which plays no action when pressed: covered
        // pixels low in the left third of the body. The body may be only
        // the plate, when an action has lifted the character off it.
        std::optional<Point> rim;
        for (int y = body->y + body->height - 3; y > body->y + body->height * 3 / 4 && !rim; --y) {
            for (int x = body->x + 2; x < body->x + body->width / 3 && !rim; ++x) {
                bool all = true;
                for (int dy = -2; dy <= 2 && all; ++dy) {
                    for (int dx = -2; dx <= 2 && all; ++dx) {
                        all = isCovered(x + dx, y + dy) && !underBalloon(x + dx, y + dy);
                    }
                }
                if (all) {
                    rim = Point{x, y};
                }
            }
        }
        ASSERT_TRUE(rim) << "no plate rim in " << body->x << "," << body->y << " " << body->width
                         << "x" << body->height;
        ASSERT_TRUE(drag(*rim, 3, 90, 0, 9));
        const int bodyPixels = body->width * body->height;
        EXPECT_TRUE(waitUntil([&] { return differences(before, takeShot()) > bodyPixels / 10; }))
            << "the picture did not turn";
        EXPECT_TRUE(windowAt(geometry.x, geometry.y));
    }
    expectEscapeQuits();
}

TEST_F(PlimboE2eTest, WhileAJointIsDraggedTheJointEditMarkerShows) {
    const Point saved{480, 200};
    ASSERT_NO_FATAL_FAILURE(startProgram(saved));
    // The red square in the window's bottom left corner, as many pixels of it
    // as are on the screen now.
    const auto markerPixels = [&](const Screenshot& picture) {
        int red = 0;
        for (int y = geometry.y + geometry.height / 2; y < geometry.y + geometry.height; ++y) {
            for (int x = geometry.x; x < geometry.x + geometry.width / 3; ++x) {
                const Rgb c = picture.at(x, y);
                red += !underBalloon(x, y) && channelDistance(c, Rgb{204, 0, 0}) < 12 ? 1 : 0;
            }
        }
        return red;
    };
    // The greeting has gone, so that nothing else covers the corner.
    ASSERT_TRUE(waitUntil([&] { return !visibleWindow("^message$"); },
                          std::chrono::seconds(kGreetingSeconds + 8)));
    balloons = balloonRects();
    ASSERT_TRUE(spaceUntilTaken(false)) << session->logOf("program");
    std::this_thread::sleep_for(300ms);
    shot = takeShot();
    EXPECT_LT(markerPixels(*shot), 32) << "no marker before a joint is chosen";
    const auto body = bodyBounds(*shot);
    ASSERT_TRUE(body);
    const Point head{body->x + body->width / 2, body->y + body->height / 4};
    // A double click on the head while the animation stands still chooses
    // its joint; a left drag then bends it.
    ASSERT_EQ(session
                  ->tool({"xdotool", "mousemove", std::to_string(head.x), std::to_string(head.y),
                          "click", "--repeat", "2", "--delay", "80", "1"})
                  .status,
              0);
    EXPECT_TRUE(waitUntil([&] { return markerPixels(takeShot()) >= 32 * 32 * 9 / 10; }, 5s))
        << "no joint-edit marker after the double click\n"
        << session->logOf("program");
    ASSERT_TRUE(session->movePointer(head.x, head.y) && session->pressButton(1));
    for (int step = 1; step <= 6; ++step) {
        ASSERT_TRUE(session->movePointer(head.x + 5 * step, head.y));
        std::this_thread::sleep_for(30ms);
    }
    const Screenshot dragging = takeShot();
    ASSERT_TRUE(session->releaseButton(1));
    EXPECT_GE(markerPixels(dragging), 32 * 32 * 9 / 10) << "the marker while the joint is dragged";
    EXPECT_TRUE(windowAt(saved.x, saved.y)) << "bending a joint does not move the window";
    // Space ends joint editing, and the marker goes.
    ASSERT_TRUE(keyOverCharacter("space"));
    EXPECT_TRUE(waitUntil([&] { return markerPixels(takeShot()) < 32; }, 5s));
    expectEscapeQuits();
}

// The same desktop without a compositing manager: every window is cut to
// its shape, since transparent pixels would show black.
class PlimboWithoutCompositorE2eTest : public PlimboE2eTest {
  protected:
    PlimboWithoutCompositorE2eTest() { withCompositor = false; }
};

TEST_F(PlimboWithoutCompositorE2eTest, TheBalloonShowsOnlyItsRoundedBodyAndItsTail) {
    // On the left half the balloon stands to the right, its tail and the
    // body's left corners over the click recorder's colour rather than the
    // black root window, which a black pixel would match.
    const Point saved{100, 200};
    ASSERT_NO_FATAL_FAILURE(startProgram(saved));
    ASSERT_FALSE(session->compositorRunning());
    std::optional<WindowGeometry> body;
    std::optional<WindowGeometry> tail;
    ASSERT_TRUE(waitUntil(
        [&] { return (body = visibleWindow("^message$")) && (tail = visibleWindow("^balloon$")); },
        10s))
        << session->logOf("program");
    // A moment for both windows to be drawn and shaped.
    std::this_thread::sleep_for(500ms);
    const Screenshot picture = takeShot();
    // The body: a rounded rectangle whose corners are circles of radius 10;
    // a pixel more than a pixel outside them is the desktop's.
    constexpr double kRadius = 10.0;
    int corners = 0;
    int overRecorder = 0;
    for (int y = 0; y < body->height; ++y) {
        for (int x = 0; x < body->width; ++x) {
            const double cx = std::clamp(x + 0.5, kRadius, body->width - kRadius);
            const double cy = std::clamp(y + 0.5, kRadius, body->height - kRadius);
            if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= kRadius + 1.0) {
                continue;
            }
            ++corners;
            overRecorder += body->x + x < kBelowWidth ? 1 : 0;
            EXPECT_TRUE(isBackground(picture, body->x + x, body->y + y))
                << "body corner pixel " << x << "," << y;
        }
    }
    EXPECT_GE(corners, 4 * 5);
    EXPECT_GE(overRecorder, 2 * 5);
    ASSERT_LT(tail->x + tail->width, kBelowWidth);
    // Inside, the body is still white.
    EXPECT_EQ(picture.at(body->x + body->width / 2, body->y + 3), (Rgb{255, 255, 255}));
    // The tail: whichever of the two bitmaps it shows, its green pixels are
    // the desktop's (where the body's edge does not lie below them).
    const auto outsideTail = [&](int resourceId) {
        const resources::TailBitmap* bitmap = resources::balloonTailBitmap(resourceId);
        int wrong = 0;
        for (int y = 0; y < resources::TailBitmap::kSize; ++y) {
            for (int x = 0; x < resources::TailBitmap::kSize; ++x) {
                if (bitmap->at(x, y) == resources::kTailBackground &&
                    !body->contains(tail->x + x, tail->y + y) &&
                    !isBackground(picture, tail->x + x, tail->y + y)) {
                    ++wrong;
                }
            }
        }
        return wrong;
    };
    EXPECT_EQ(std::min(outsideTail(resources::kTailToLeft), outsideTail(resources::kTailToRight)),
              0);
    expectEscapeQuits();
}

// How many times the Down key goes from the top of the tray menu to the
// display-size submenu (separators are passed over).
int downPressesToDisplaySizes() {
    int presses = 0;
    for (const auto& item : resources::menu_data::kTrayPopup) {
        if (item.kind == resources::MenuResourceItem::Kind::Separator) {
            continue;
        }
        ++presses;
        if (std::string_view(item.text) == "表示サイズ") {
            return presses;
        }
    }
    return -1;
}

TEST_F(PlimboE2eTest, ADisplaySizeChangeBuildsTheWindowAgainWhereItWas) {
    ASSERT_NO_FATAL_FAILURE(startProgram(std::nullopt));
    const auto start = opaquePoint();
    ASSERT_TRUE(start);
    ASSERT_TRUE(drag(*start, 1, 100, 60, 5));
    ASSERT_TRUE(waitUntil([&] { return windowAt(geometry.x + 100, geometry.y + 60); }));
    const Point moved{geometry.x + 100, geometry.y + 60};

    // Without a notification area, Shift + right click on the character
    // opens the tray menu; its first size is half the size.
    const int downs = downPressesToDisplaySizes();
    ASSERT_GT(downs, 0);
    const auto menusOpened = [&] {
        const std::string log = session->logOf("program");
        int count = 0;
        for (auto at = log.find("menu at"); at != std::string::npos;
             at = log.find("menu at", at + 1)) {
            ++count;
        }
        return count;
    };
    const int menusBefore = menusOpened();
    ASSERT_TRUE(heldClick({start->x + 100, start->y + 60}, 3, {"shift"}));
    ASSERT_TRUE(waitUntil([&] { return menusOpened() > menusBefore; }))
        << session->logOf("program");
    // The line comes just before the menu shows; keys before it are lost.
    const auto menu = lastAnnouncedMenu(session->logOf("program"));
    ASSERT_TRUE(menu);
    ASSERT_TRUE(session->waitForWindowOfSize(program->pid(), menu->width, menu->height))
        << "no popup of " << menu->width << "x" << menu->height;
    std::vector<std::string> keys = {"xdotool", "key", "--delay", "60"};
    for (int i = 0; i < downs; ++i) {
        keys.push_back("Down");
    }
    keys.insert(keys.end(), {"Right", "Return"});
    ASSERT_EQ(session->tool(keys).status, 0);

    std::optional<std::uint32_t> rebuilt;
    EXPECT_TRUE(waitUntil(
        [&] {
            rebuilt = session->waitForWindow(kMainWindowName, 1s);
            const auto now = rebuilt ? session->geometry(*rebuilt) : std::nullopt;
            return now && now->width == kWindowWidth / 2 && now->height == kWindowHeight / 2;
        },
        kStartTimeout))
        << session->logOf("program");
    ASSERT_TRUE(rebuilt);
    window = *rebuilt;
    const auto now = session->geometry(window);
    ASSERT_TRUE(now);
    EXPECT_EQ(now->x, moved.x);
    EXPECT_EQ(now->y, moved.y);
    geometry = *now;
    EXPECT_TRUE(waitForCharacter(kStartTimeout)) << "no character in the new window";
    EXPECT_TRUE(program->running());
    expectEscapeQuits();
}

TEST_F(PlimboE2eTest, AFeedItemTalksInABalloonAndADoubleClickOpensItsLink) {
    testing::LoopbackHttpServer server;
    const std::string itemLink = server.url("/items/caramel");
    testing::LoopbackHttpServer::Reply feed;
    feed.headers = {{"Content-Type", "application/rss+xml; charset=utf-8"}};
    feed.body =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<rss version=\"2.0\"><channel><title>Pudding news</title>\n"
        "<item><title>Caramel</title>"
        "<description>A fresh batch of caramel is ready on the plate.</description>"
        "<link>" +
        itemLink +
        "</link></item>\n"
        "</channel></rss>\n";
    server.route("/feed.xml", feed);

    // The desktop's link opener, standing in for the browser: it notes the
    // address it was asked to open.
    const fs::path bin = fs::path(session->directory()) / "bin";
    fs::create_directories(bin);
    const fs::path opened = fs::path(session->directory()) / "opened.txt";
    {
        std::ofstream script(bin / "xdg-open", std::ios::trunc);
        script << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened.string() << "'\n";
    }
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    ASSERT_NO_FATAL_FAILURE(
        startProgram(std::nullopt,
                     {"PATH=" + bin.string() + ":" + (path != nullptr ? path : "/usr/bin:/bin"),
                      "no_proxy=127.0.0.1", "NO_PROXY=127.0.0.1"},
                     server.url("/feed.xml")));
    ASSERT_TRUE(server.waitForRequest("/feed.xml", 30000)) << session->logOf("program");
    EXPECT_EQ(server.requests().front().header("User-Agent"), "Plimbo 3D RSS Reader");

    // Messages come every second or two; about a third of them are the
    // feed's item, the others the character's own lines and chats. Each
    // balloon gets a double click; only the item's has a link to open.
    const auto openedLinks = [&] {
        std::ifstream file(opened);
        return std::string((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    };
    std::optional<WindowGeometry> itemBalloon;
    EXPECT_TRUE(waitUntil(
        [&] {
            const auto body = visibleWindow("^message$");
            if (!body) {
                return false;
            }
            const Point centre{body->x + body->width / 2, body->y + body->height / 2};
            session->tool({"xdotool", "mousemove", std::to_string(centre.x),
                           std::to_string(centre.y), "click", "--repeat", "2", "--delay", "80",
                           "1"});
            std::this_thread::sleep_for(300ms);
            if (openedLinks().find(itemLink) == std::string::npos) {
                return false;
            }
            // The item may have replaced a shorter balloon just before the
            // click: its own size is the one shown now.
            itemBalloon = visibleWindow("^message$");
            return true;
        },
        150s))
        << "no balloon opened the item's link; opened: " << openedLinks() << "\n"
        << session->logOf("program");
    ASSERT_TRUE(itemBalloon);
    // The title on a line of its own above the description: a balloon with
    // room for two lines of text at least.
    EXPECT_GT(itemBalloon->height, 40);
    // A double click that came before the opener wrote its line may have
    // opened it a second time; nothing else may have been opened.
    std::istringstream lines(openedLinks());
    for (std::string line; std::getline(lines, line);) {
        EXPECT_EQ(line, itemLink);
    }
    EXPECT_TRUE(program->running());
    expectEscapeQuits();
}

// Started from a console with no desktop, the program says so in a line of
// its own and points at the mode that needs none, instead of aborting
// inside its toolkit.
TEST(PlimboWithoutDisplayTest, SaysNoDisplayWasFoundAndExitsOne) {
    char path[] = "/tmp/plimbo-no-display-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    std::optional<int> status;
    {
        ChildProcess child(ChildOptions{
            {PLIMBO_E2E_PLIMBO},
            {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=", "ALSOFT_DRIVERS=null",
             std::string("LSAN_OPTIONS=print_suppressions=0:suppressions=") + PLIMBO_E2E_LSAN},
            path,
            "",
            -1,
            std::string(PLIMBO_SOURCE_DIR) + "/assets/default"});
        ASSERT_TRUE(child.started());
        status = child.waitExit(30s);
    }
    std::ifstream in(path);
    const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    unlink(path);
    ASSERT_TRUE(status) << "still running without a display";
    EXPECT_EQ(*status, 1) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("plimbo: no display found"), std::string::npos) << said;
    EXPECT_NE(said.find("--snapshot FILE.png"), std::string::npos) << said;
}

}  // namespace
}  // namespace plimbo::e2e
