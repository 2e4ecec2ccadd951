// The character window on a real X server: transparency around the
// character, dragging, clicks passing through transparent pixels, the keys
// and the window's X properties. The program under test is the window demo
// unless PLIMBO_E2E_PROGRAM names another (PLIMBO_E2E_ARGS: its arguments,
// separated by blanks); the checks that need the demo's known disc are then
// left out.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "harness/XSession.h"

namespace plimbo::e2e {
namespace {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
// The demo's window: 240 x 320 with a disc of radius 30 + 2 * frame (frame
// 5 at start), a 6-pixel soft edge, colour (230, 140, 30).
constexpr int kWindowX = 280;
constexpr int kWindowY = 80;
constexpr int kWindowWidth = 240;
constexpr int kWindowHeight = 320;
constexpr double kDemoRadius = 40.0;
const Rgb kDiscColour{230, 140, 30};
// The plain window below covers the left part of the screen, so that the
// character's window lies partly over it and partly over the root.
constexpr int kBelowWidth = 400;

struct Point {
    int x = 0;
    int y = 0;
};

std::string programPath() {
    const char* chosen = std::getenv("PLIMBO_E2E_PROGRAM");
    return chosen != nullptr && *chosen != '\0' ? chosen : PLIMBO_E2E_DEMO;
}

bool usingDemo() {
    return programPath() == PLIMBO_E2E_DEMO;
}

std::vector<std::string> programArguments(const std::string& logPath) {
    std::vector<std::string> argv = {programPath()};
    if (usingDemo()) {
        argv.insert(
            argv.end(),
            {"--position", std::to_string(kWindowX) + "," + std::to_string(kWindowY), "--size",
             std::to_string(kWindowWidth) + "x" + std::to_string(kWindowHeight), "--log", logPath});
    }
    if (const char* extra = std::getenv("PLIMBO_E2E_ARGS")) {
        std::stringstream words(extra);
        std::string word;
        while (words >> word) {
            argv.push_back(word);
        }
    }
    return argv;
}

// A pixel whose whole 7 x 7 neighbourhood inside `area` satisfies `test`,
// the one nearest to `near`.
template <typename Test>
std::optional<Point> interiorPoint(const WindowGeometry& area, Point near, Test test) {
    std::optional<Point> best;
    double bestDistance = 1e18;
    for (int y = area.y + 3; y < area.y + area.height - 3; y += 2) {
        for (int x = area.x + 3; x < area.x + area.width - 3; x += 2) {
            bool all = true;
            for (int dy = -3; dy <= 3 && all; ++dy) {
                for (int dx = -3; dx <= 3 && all; ++dx) {
                    all = test(x + dx, y + dy);
                }
            }
            const double distance = std::hypot(x - near.x, y - near.y);
            if (all && distance < bestDistance) {
                bestDistance = distance;
                best = Point{x, y};
            }
        }
    }
    return best;
}

// An X session with the click recorder on its left half and the program's
// window over it, with or without a compositing manager.
class WindowSession : public ::testing::Test {
  protected:
    virtual bool withCompositor() const = 0;

    void SetUp() override {
        const std::vector<std::string> missing = XSession::missingTools(withCompositor());
        if (!missing.empty()) {
            GTEST_SKIP() << "missing tool: " << missing.front();
        }
        std::string error;
        session = XSession::start({kScreenWidth, kScreenHeight, withCompositor()}, error);
        ASSERT_NE(session, nullptr) << error;

        session->launch({PLIMBO_E2E_RECORDER, "0", "0", std::to_string(kBelowWidth),
                         std::to_string(kScreenHeight)},
                        "below");
        ASSERT_TRUE(session->waitForWindow("^plimbo click recorder$"));
        ASSERT_TRUE(
            waitUntil([&] { return session->logOf("below").find("ready") != std::string::npos; }));
        // The recorder paints asynchronously: wait for its colour.
        ASSERT_TRUE(waitUntil([&] {
            background = session->screenshot();
            return background && background->at(10, 10) != background->at(kBelowWidth + 10, 10);
        }));

        demoLog = session->directory() + "/demo-events.log";
        program = &session->launch(
            programArguments(demoLog), "program",
            {"XDG_CONFIG_HOME=" + session->directory(),
             std::string("LSAN_OPTIONS=print_suppressions=0:suppressions=") + PLIMBO_E2E_LSAN});
        const char* title = std::getenv("PLIMBO_E2E_TITLE");
        const auto found = session->waitForWindow(title != nullptr ? title : "^Plimbo ぷりんぼ$");
        ASSERT_TRUE(found) << session->logOf("program");
        window = *found;
        const auto where = session->geometry(window);
        ASSERT_TRUE(where);
        geometry = *where;
        // Until the first frame is on the screen.
        ASSERT_TRUE(waitUntil(
            [&] {
                shot = session->screenshot();
                return shot && opaquePoint().has_value();
            },
            10s))
            << session->logOf("program");
    }

    bool isBackground(int x, int y) const { return shot->at(x, y) == background->at(x, y); }
    bool isCovered(int x, int y) const {
        return channelDistance(shot->at(x, y), background->at(x, y)) > 60;
    }
    Point windowCentre() const {
        return {geometry.x + geometry.width / 2, geometry.y + geometry.height / 2};
    }
    std::optional<Point> opaquePoint() const {
        return interiorPoint(geometry, windowCentre(),
                             [&](int x, int y) { return isCovered(x, y); });
    }
    std::optional<Point> transparentPoint(Point near) const {
        return interiorPoint(geometry, near, [&](int x, int y) { return isBackground(x, y); });
    }
    bool recorderSaw(Point p) const {
        const std::string line = "click 1 " + std::to_string(p.x) + " " + std::to_string(p.y);
        return session->logOf("below").find(line) != std::string::npos;
    }
    bool clickAt(Point p) const { return session->movePointer(p.x, p.y) && session->click(1); }
    bool demoLogged(const std::string& text) const {
        std::ifstream file(demoLog);
        std::stringstream all;
        all << file.rdbuf();
        return all.str().find(text) != std::string::npos;
    }

    std::unique_ptr<XSession> session;
    std::optional<Screenshot> background;
    std::optional<Screenshot> shot;
    ChildProcess* program = nullptr;
    std::uint32_t window = 0;
    WindowGeometry geometry;
    std::string demoLog;
};

// With a compositing manager.
class WindowE2eTest : public WindowSession {
  protected:
    bool withCompositor() const override { return true; }
};

// The same window composited (blended by alpha) and without a compositing
// manager (cut to the character's shape).
class EitherWindowE2eTest : public WindowSession, public ::testing::WithParamInterface<bool> {
  protected:
    bool withCompositor() const override { return GetParam(); }
};

TEST_P(EitherWindowE2eTest, CharacterShowsAndTheDesktopShowsThroughAroundIt) {
    const auto opaque = opaquePoint();
    ASSERT_TRUE(opaque);
    ASSERT_TRUE(transparentPoint({geometry.x, geometry.y}));
    if (!usingDemo()) {
        return;
    }
    EXPECT_EQ(geometry.x, kWindowX);
    EXPECT_EQ(geometry.y, kWindowY);
    EXPECT_EQ(geometry.width, kWindowWidth);
    EXPECT_EQ(geometry.height, kWindowHeight);
    // Blending softens the edge over 4 pixels; a cut leaves about one.
    const double edge = withCompositor() ? 4.0 : 1.0;
    const double cx = kWindowX + kWindowWidth / 2.0;
    const double cy = kWindowY + kWindowHeight / 2.0;
    int checked = 0;
    for (int y = kWindowY; y < kWindowY + kWindowHeight; ++y) {
        for (int x = kWindowX; x < kWindowX + kWindowWidth; ++x) {
            const double distance = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            if (distance > kDemoRadius + edge) {
                // Over the plain window and over the root alike.
                ASSERT_TRUE(isBackground(x, y)) << x << "," << y;
                ++checked;
            } else if (distance < kDemoRadius - edge) {
                // The colour shows straight, not darkened (inside a cut, the
                // soft edge's pixels within rounding of the unpremultiplying).
                ASSERT_LE(channelDistance(shot->at(x, y), kDiscColour),
                          distance < kDemoRadius - 4.0 ? 0 : 2)
                    << x << "," << y;
            }
        }
    }
    EXPECT_GT(checked, kWindowWidth * kWindowHeight / 2);
    if (withCompositor()) {
        // Half coverage on the edge blends the disc with what lies below.
        const int x = static_cast<int>(cx);
        const int y = static_cast<int>(cy - kDemoRadius);
        const Rgb blended = shot->at(x, y);
        const Rgb below = background->at(x, y);
        EXPECT_GT(channelDistance(blended, below), 40);
        EXPECT_GT(channelDistance(blended, kDiscColour), 40);
    }
}

TEST_F(WindowE2eTest, WindowClassAndTaskbarStateForTheWindowManager) {
    EXPECT_NE(session->property(window, "WM_CLASS").find("\"mayaviewer\", \"mayaviewer\""),
              std::string::npos)
        << session->property(window, "WM_CLASS");
    const std::string state = session->property(window, "_NET_WM_STATE");
    EXPECT_NE(state.find("_NET_WM_STATE_SKIP_TASKBAR"), std::string::npos) << state;
    EXPECT_NE(state.find("_NET_WM_STATE_ABOVE"), std::string::npos) << state;
}

TEST_F(WindowE2eTest, LeftDragMovesTheWindowByTheDragDistance) {
    const auto start = opaquePoint();
    ASSERT_TRUE(start);
    ASSERT_TRUE(session->movePointer(start->x, start->y));
    ASSERT_TRUE(session->pressButton(1));
    for (int step = 1; step <= 6; ++step) {
        ASSERT_TRUE(session->movePointer(start->x + 10 * step, start->y + 7 * step));
    }
    ASSERT_TRUE(session->releaseButton(1));
    const bool moved = waitUntil([&] {
        const auto now = session->geometry(window);
        return now && now->x == geometry.x + 60 && now->y == geometry.y + 42;
    });
    const auto now = session->geometry(window);
    ASSERT_TRUE(now);
    EXPECT_TRUE(moved) << now->x << "," << now->y;
    // Nothing reached the window below.
    EXPECT_EQ(session->logOf("below").find("click"), std::string::npos);
}

TEST_P(EitherWindowE2eTest, ClicksOnTransparentPixelsReachTheWindowBelow) {
    const auto opaque = opaquePoint();
    const auto clear = transparentPoint({geometry.x + 20, geometry.y + 20});
    ASSERT_TRUE(opaque && clear);
    ASSERT_LT(clear->x, kBelowWidth);
    ASSERT_TRUE(clickAt(*opaque));
    ASSERT_TRUE(clickAt(*clear));
    ASSERT_TRUE(waitUntil([&] { return recorderSaw(*clear); })) << session->logOf("below");
    // The click on the character came first and went to the character.
    EXPECT_FALSE(recorderSaw(*opaque)) << session->logOf("below");
    const std::string below = session->logOf("below");
    EXPECT_EQ(below.find("click"), below.rfind("click"));
}

TEST_F(WindowE2eTest, EscapeQuitsWithExitCodeZero) {
    const auto opaque = opaquePoint();
    ASSERT_TRUE(opaque);
    ASSERT_TRUE(session->movePointer(opaque->x, opaque->y));
    ASSERT_TRUE(session->key("Escape"));
    const auto status = program->waitExit(10s);
    ASSERT_TRUE(status) << session->logOf("program");
    EXPECT_EQ(*status, 0);
}

TEST_F(WindowE2eTest, InputRegionFollowsTheAlphaWhenTheCharacterGrows) {
    if (!usingDemo()) {
        GTEST_SKIP() << "needs the demo's disc";
    }
    // Just left of the disc: transparent now, covered once it grew.
    const Point centre = windowCentre();
    const Point near{centre.x - static_cast<int>(kDemoRadius) - 10, centre.y};
    ASSERT_TRUE(isBackground(near.x, near.y));
    ASSERT_TRUE(session->movePointer(centre.x, centre.y));
    for (int i = 0; i < 10; ++i) {  // 2 pixels of radius per frame
        ASSERT_TRUE(session->key("period"));
    }
    ASSERT_TRUE(waitUntil([&] {
        shot = session->screenshot();
        return shot && isCovered(near.x, near.y);
    })) << session->logOf("program");
    const auto clear = transparentPoint({geometry.x + 20, geometry.y + 20});
    ASSERT_TRUE(clear);
    ASSERT_TRUE(clickAt(near));
    ASSERT_TRUE(clickAt(*clear));
    ASSERT_TRUE(waitUntil([&] { return recorderSaw(*clear); }));
    EXPECT_FALSE(recorderSaw(near));
}

TEST_F(WindowE2eTest, RightClicksPickAndControlRightAsksForTheDeveloperMenu) {
    if (!usingDemo()) {
        GTEST_SKIP() << "needs the demo's event log";
    }
    const auto opaque = opaquePoint();
    ASSERT_TRUE(opaque);
    ASSERT_TRUE(session->movePointer(opaque->x, opaque->y));
    ASSERT_TRUE(session->click(3));
    const std::string local =
        std::to_string(opaque->x - geometry.x) + " " + std::to_string(opaque->y - geometry.y);
    EXPECT_TRUE(waitUntil([&] { return demoLogged("pick 1 " + local); }));
    EXPECT_FALSE(demoLogged("menu "));
    // Far enough from the first click not to make a double click of it.
    const Point second{opaque->x + 12, opaque->y};
    ASSERT_TRUE(session->movePointer(second.x, second.y));
    ASSERT_TRUE(
        session->tool({"xdotool", "keydown", "ctrl", "click", "3", "keyup", "ctrl"}).status == 0);
    EXPECT_TRUE(waitUntil([&] {
        return demoLogged("menu " + std::to_string(second.x) + " " + std::to_string(second.y));
    }));
}

INSTANTIATE_TEST_SUITE_P(Window, EitherWindowE2eTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Composited" : "Shaped";
                         });

}  // namespace
}  // namespace plimbo::e2e
