// An avatar imported with plimbo-import, on a real X server: the program
// shows it, and a right click on its head plays the head reaction (the head
// tilts, which a few seconds of idling never do).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "harness/XSession.h"

namespace plimbo::e2e {
namespace {

namespace fs = std::filesystem;

// Pixels of `box` that differ between two pictures.
int changedPixels(const Screenshot& a, const Screenshot& b, const WindowGeometry& box) {
    int changed = 0;
    for (int y = box.y; y < box.y + box.height; ++y) {
        for (int x = box.x; x < box.x + box.width; ++x) {
            changed += channelDistance(a.at(x, y), b.at(x, y)) > 40 ? 1 : 0;
        }
    }
    return changed;
}

TEST(ImportedAvatarE2e, ARightClickOnTheHeadPlaysTheHeadReaction) {
    const std::vector<std::string> missing = XSession::missingTools(true);
    if (!missing.empty()) {
        GTEST_SKIP() << "missing tool: " << missing.front();
    }
    std::string error;
    const auto session = XSession::start({800, 600, true}, error);
    ASSERT_NE(session, nullptr) << error;

    const fs::path root = session->directory();
    const CommandResult imported = session->tool(
        {PLIMBO_E2E_IMPORT, std::string(PLIMBO_SOURCE_DIR) + "/tests/import/models/human_male.vrm",
         (root / "avatar").string(), "--height", "320"},
        60s);
    ASSERT_EQ(imported.status, 0) << imported.output;
    const fs::path runtime = root / "runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    session->launch(
        {PLIMBO_E2E_PLIMBO}, "program",
        {"XDG_CONFIG_HOME=" + (root / "config").string(), "XDG_RUNTIME_DIR=" + runtime.string(),
         "ALSOFT_DRIVERS=null",
         std::string("LSAN_OPTIONS=print_suppressions=0:suppressions=") + PLIMBO_E2E_LSAN},
        (root / "avatar").string());
    const auto window = session->waitForWindow("^Plimbo ぷりんぼ$", 60s);
    ASSERT_TRUE(window) << session->logOf("program");
    const auto geometry = session->geometry(*window);
    ASSERT_TRUE(geometry);

    // The avatar's outline once the greeting (3 seconds) and its message
    // (5 seconds) are over: its top row is the top of the head.
    std::this_thread::sleep_for(7s);
    std::optional<Screenshot> before = session->screenshot();
    ASSERT_TRUE(before);
    // The desktop's colour, far from the window.
    const Rgb desktop = before->at(before->width() - 1, before->height() - 1);
    int top = -1, bottom = -1;
    for (int y = geometry->y; y < geometry->y + geometry->height; ++y) {
        for (int x = geometry->x; x < geometry->x + geometry->width; ++x) {
            if (channelDistance(before->at(x, y), desktop) > 60) {
                top = top < 0 ? y : top;
                bottom = y;
            }
        }
    }
    ASSERT_GE(top, 0) << "the avatar is not on the screen";
    const int height = bottom - top;
    // The head: the covered pixels of the top tenth, and the box around them.
    int left = geometry->x + geometry->width, right = geometry->x;
    for (int y = top; y < top + height / 10; ++y) {
        for (int x = geometry->x; x < geometry->x + geometry->width; ++x) {
            if (channelDistance(before->at(x, y), desktop) > 60) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    ASSERT_LT(left, right);
    const WindowGeometry head{left - height / 20, top - height / 40, right - left + height / 10,
                              height / 8};

    // Idling (breathing, a slight sway) moves the head a little.
    std::this_thread::sleep_for(700ms);
    const std::optional<Screenshot> idling = session->screenshot();
    ASSERT_TRUE(idling);
    const int idle = changedPixels(*before, *idling, head);

    ASSERT_TRUE(session->movePointer((left + right) / 2, top + height / 20));
    ASSERT_TRUE(session->click(3));
    std::this_thread::sleep_for(1s);
    const std::optional<Screenshot> reacting = session->screenshot();
    ASSERT_TRUE(reacting);
    const int reaction = changedPixels(*before, *reacting, head);
    EXPECT_GT(reaction, 2 * idle + 40)
        << "the head did not move: " << reaction << " pixels changed, " << idle << " while idling";
}

}  // namespace
}  // namespace plimbo::e2e
