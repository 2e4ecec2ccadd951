// Frames that would show nothing new cost next to nothing: the viewer on
// fakes with the fixture character and a real off-screen context (Mesa, no
// display) keeps calling its paced frames, but a frame that nothing changed
// transfers no image and, when stopped, runs no joint pass; every change a
// user can make to a still picture brings exactly the frames it needs, a
// hidden character draws nothing at all, a playing one shows each animation
// frame once however fast the frames are paced, and the idle loop is shown
// from the pictures kept on its first round.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/PlimboViewer.h"
#include "app_commands/CommandTestViewer.h"
#include "data/DataFileReader.h"
#include "grammar/CharacterLoad.h"
#include "render/RenderContext.h"
#include "render/context/PixelFormatProbe.h"
#include "scene/FrameNumber.h"

namespace plimbo {
namespace {

using platform::ClickKind;
using platform::MouseButton;
using platform::MouseEvent;
using testing::CommandTestViewer;
using testing::FakeMainWindow;

constexpr std::int32_t kFrameWidth = 64;
constexpr std::int32_t kFrameHeight = 96;
// Paced frames at 60 fps; a step a little longer than an animation frame
// (30 a second) reaches a new animation frame every time.
constexpr std::uint32_t kPacedStepMs = 16;
constexpr std::uint32_t kAnimationStepMs = 34;

class PausedFramesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        diagnostics_ = std::tmpfile();
        ASSERT_NE(diagnostics_, nullptr);
        DataFileReader reader;
        ASSERT_TRUE(loadCharacterData(reader, PLIMBO_SOURCE_DIR "/tests/fixtures/character.glj",
                                      viewer(), test.platform.messageBox));
        ASSERT_FALSE(viewer().sceneState.model.joints.empty());
        viewer().sceneState.model.applyEquipment();
        auto window = std::make_unique<FakeMainWindow>();
        window_ = window.get();
        viewer().window = std::move(window);
        viewer().window->show();
        viewer().windowEvents().attach(viewer().window.get());
        std::vector<AntialiasMode> modes;
        ASSERT_TRUE(findPixelFormats(modes));
        ASSERT_FALSE(modes.empty());
        pixelFormat_ = modes.front().pixelFormat;
        ASSERT_TRUE(createContext());
        viewer().sceneState.viewControl.playing = true;
        viewer().actionPlayer.startOpeningAction();
    }
    void TearDown() override {
        if (diagnostics_ != nullptr) {
            std::fclose(diagnostics_);
        }
    }

    PlimboViewer& viewer() { return *test.viewer; }
    bool createContext() {
        return onCreateContext(viewer().sceneState, kFrameWidth, kFrameHeight, pixelFormat_,
                               viewer().window.get(), test.platform.messageBox, diagnostics_);
    }
    // Paced frames as the main loop calls them, by default at 60 fps; the
    // number of images the window got meanwhile.
    int pacedFrames(int count, std::uint32_t stepMs = kPacedStepMs) {
        const std::size_t before = window_->presented.size();
        for (int i = 0; i < count; ++i) {
            test.platform.clock.advance(stepMs);
            viewer().paceFrame();
        }
        return static_cast<int>(window_->presented.size() - before);
    }
    int transfers() const { return static_cast<int>(window_->presented.size()); }
    void typeKey(char32_t key) { viewer().windowEvents().characterTyped(key); }
    void selectEquipment(const std::string& name) {
        CharacterModel& model = viewer().sceneState.model;
        EquipmentCategory* holder = nullptr;
        model.equipmentRoot->forEachItem(
            [&](const EquipmentItem& item, const EquipmentCategory& category) {
                if (item.name == name) {
                    holder = const_cast<EquipmentCategory*>(&category);
                }
            });
        ASSERT_NE(holder, nullptr) << name;
        holder->select(name);
        model.applyEquipment();
    }

    CommandTestViewer test{"paused-frames"};
    FakeMainWindow* window_ = nullptr;
    std::int32_t pixelFormat_ = 0;
    std::FILE* diagnostics_ = nullptr;
};

TEST_F(PausedFramesTest, StillFramesAreLeftOutUntilSomethingChanges) {
    EXPECT_EQ(pacedFrames(5, kAnimationStepMs), 5)
        << "a playing character with joints moves every animation frame";

    typeKey(U' ');
    ASSERT_FALSE(viewer().sceneState.viewControl.playing);
    const int afterStop = transfers();
    // Left out whole: without a joint pass nothing raises the flag again.
    viewer().sceneState.deformNeeded = 0;
    EXPECT_EQ(pacedFrames(60), 0);
    EXPECT_EQ(viewer().sceneState.deformNeeded, 0);
    EXPECT_EQ(transfers(), afterStop);

    struct Change {
        const char* name;
        std::function<void()> apply;
        int transfers;  // over the change and the three paced frames after it
        bool settles = true;
    };
    MainWindowEvents& events = viewer().windowEvents();
    MouseEvent press;
    press.x = 1;
    press.y = 1;
    press.keyState = platform::kMkRButton;
    MouseEvent drag = press;
    drag.x = 31;
    const std::vector<Change> changes = {
        {"a refresh request", [&] { viewer().mouseState.refresh = true; }, 1},
        {"a right click on the background",
         [&] {
             events.mousePressed(MouseButton::Right, ClickKind::Single, press);
             events.mouseReleased(MouseButton::Right, press);
         },
         1},
        {"a right drag", [&] { events.mouseMoved(drag); }, 1},
        {"a step forward", [&] { typeKey(U'.'); }, 1},
        {"a step back", [&] { typeKey(U','); }, 1},
        {"a key that does nothing", [&] { typeKey(U'x'); }, 0},
        {"an equipment change", [&] { selectEquipment("bare"); }, 1},
        {"a new action", [&] { viewer().actionPlayer.playAction(std::nullopt, 1, std::nullopt); },
         1},
        {"the translucent window", [&] { viewer().settings_.translucent = true; }, 1},
        {"a rebuilt window",
         [&] {
             releaseContext(viewer().sceneState, test.platform.messageBox);
             ASSERT_TRUE(createContext());
         },
         1},
        {"the mouse follow", [&] { viewer().settings_.mouseChase = true; }, 3, false},
        {"the end of the mouse follow", [&] { viewer().settings_.mouseChase = false; }, 0},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        const int before = transfers();
        change.apply();
        pacedFrames(3);
        EXPECT_EQ(transfers() - before, change.transfers);
        if (change.settles) {
            EXPECT_EQ(pacedFrames(10), 0) << "still frames after the change";
        }
    }
}

TEST_F(PausedFramesTest, AHiddenCharacterDrawsNothing) {
    ASSERT_EQ(pacedFrames(2, kAnimationStepMs), 2);
    // The tray icon's double click hides the character and stops it.
    viewer().trayListener().trayLeftDoubleClicked();
    ASSERT_FALSE(window_->visible);
    viewer().mouseState.refresh = true;
    typeKey(U'.');
    EXPECT_EQ(pacedFrames(30), 0);

    viewer().trayListener().trayLeftDoubleClicked();
    EXPECT_TRUE(window_->visible);
    EXPECT_EQ(pacedFrames(3, kAnimationStepMs), 3) << "shown again, it plays again";
}

TEST_F(PausedFramesTest, APlayingCharacterShowsEachAnimationFrameOnce) {
    pacedFrames(1);
    const AnimationManager& animation = viewer().sceneState.animation;
    std::int32_t last = roundFrame(animation.frame);
    int newFrames = 0;
    const int before = transfers();
    for (int i = 0; i < 60; ++i) {
        pacedFrames(1);
        const std::int32_t f = roundFrame(animation.frame);
        newFrames += f != last ? 1 : 0;
        last = f;
    }
    // 60 paced frames at 60 fps cover about 30 animation frames.
    EXPECT_GT(newFrames, 25);
    EXPECT_LT(newFrames, 35);
    EXPECT_EQ(transfers() - before, newFrames);
}

TEST_F(PausedFramesTest, TheIdleLoopComesRoundFromKeptPictures) {
    pacedFrames(1);
    const AnimationManager& animation = viewer().sceneState.animation;
    const FrameCache& cache = viewer().sceneState.frameCache;
    // The fixture's "wave", frames 1 to 30.
    constexpr std::int32_t kWave = 0;
    ASSERT_GT(animation.actions.size(), std::size_t{kWave});
    const std::int32_t end = animation.actions[kWave].endFrame;
    ASSERT_GT(end, 0);
    // Plays the action up to just before its end (where the idle action would
    // take over) and returns the checksum of the picture of each frame.
    auto playThrough = [&] {
        std::map<std::int32_t, std::uint64_t> pictures;
        viewer().actionPlayer.playAction(std::nullopt, kWave, std::nullopt);
        while (roundFrame(animation.frame) + 1 < end) {
            if (pacedFrames(1, kAnimationStepMs) == 1) {
                pictures[roundFrame(animation.frame)] = window_->presented.back().checksum;
            }
        }
        return pictures;
    };
    const auto drawn = playThrough();
    ASSERT_GT(drawn.size(), 5u);
    ASSERT_NE(drawn.begin()->second, drawn.rbegin()->second) << "the character moves";
    // The idle loop (action 0) is kept the first time it is drawn.
    const std::uint64_t hitsBefore = cache.hits();
    const auto kept = playThrough();
    EXPECT_EQ(kept, drawn) << "the same pictures, frame for frame";
    EXPECT_GE(cache.hits() - hitsBefore, drawn.size() - 1) << "not drawn again";

    // Another outfit: nothing kept applies, the frames are drawn.
    selectEquipment("bare");
    const std::uint64_t hitsBeforeChange = cache.hits();
    const auto changed = playThrough();
    EXPECT_EQ(cache.hits(), hitsBeforeChange);
    EXPECT_NE(changed, drawn);
}

}  // namespace
}  // namespace plimbo
