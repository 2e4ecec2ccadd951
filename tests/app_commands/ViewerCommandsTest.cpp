/*
 * Exercises the tray-menu and developer-menu commands on a CommandTestViewer with a fake window,
 * clock, message box, menus and registry. The fixture installs a FakeMainWindow, adds the tray
 * icon and registers the commands, and choose() then dispatches by menu id. The tests cover
 * toggles whose new state comes from the check mark, and pausing and resuming the animation clock
 * with its sound. They also cover restarts requested by the size and antialiasing submenus, saving
 * and deleting settings, equipment menu numbering and its limits, and a feed download run in the
 * background and applied between frames.
 */
#include "app/ViewerCommands.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <thread>

#include "CommandTestViewer.h"
#include "app/DisplaySizes.h"
#include "app/SettingsStore.h"
#include "app/ViewerTray.h"
#include "scene/CharacterModel.h"
#include "scene/EquipmentCategory.h"

namespace plimbo {
namespace {

using testing::CommandTestViewer;
using testing::FakeMainWindow;

// Records what the commands do to the current action's sound.
class RecordingSound final : public platform::AudioBuffer {
  public:
    // Logs each call into the fixture's sounds vector. isPlaying always returns false, so commands
    // always see a stopped sound.
    explicit RecordingSound(std::vector<std::string>& log) : log_(log) {}
    void play() override { log_.push_back("play"); }
    void stop() override { log_.push_back("stop"); }
    void rewind() override { log_.push_back("rewind"); }
    bool isPlaying() const override { return false; }

  private:
    std::vector<std::string>& log_;
};

class ViewerCommandsTest : public ::testing::Test {
  protected:
    ViewerCommandsTest() : test(::testing::UnitTest::GetInstance()->current_test_info()->name()) {
        viewer().window = std::make_unique<FakeMainWindow>();
        addTrayIcon(viewer());
        registerCommands(viewer());
    }

    PlimboViewer& viewer() { return *test.viewer; }
    FakeMainWindow& window() { return static_cast<FakeMainWindow&>(*viewer().window); }
    void choose(int id) { dispatchMenuCommand(viewer(), id); }
    bool checked(int id) { return viewer().trayMenu.isChecked(id); }
    // Makes slot 3 the current action's sound and fills it with a RecordingSound, so play, stop
    // and rewind calls from commands land in sounds.
    void giveActionASound() {
        viewer().sceneState.animation.soundSlot = 3;
        viewer().soundBank.buffers[3] = std::make_unique<RecordingSound>(sounds);
    }

    CommandTestViewer test;
    std::vector<std::string> sounds;
};

// A menu id paired with a pointer to a ViewerSettings member, so one loop can check all four
// boolean toggles.
struct Toggle {
    int id;
    bool ViewerSettings::*field;
};

// Each toggle is chosen twice, and after each choice the setting and the check mark must agree.
// The top-most toggle accounts for exactly one onTop and one notOnTop call on the window.
TEST_F(ViewerCommandsTest, TogglesFollowTheCheckMarkAndSetTheirSetting) {
    const Toggle toggles[] = {{40004, &ViewerSettings::quiet},
                              {40005, &ViewerSettings::topMost},
                              {40006, &ViewerSettings::translucent},
                              {40007, &ViewerSettings::mouseChase}};
    for (const Toggle& toggle : toggles) {
        SCOPED_TRACE(toggle.id);
        choose(toggle.id);
        EXPECT_TRUE(viewer().settings_.*toggle.field);
        EXPECT_TRUE(checked(toggle.id));
        choose(toggle.id);
        EXPECT_FALSE(viewer().settings_.*toggle.field);
        EXPECT_FALSE(checked(toggle.id));
    }
    // The window went above the others and back among them.
    const std::vector<std::string>& calls = window().calls;
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "onTop"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "notOnTop"), 1);
}

// The new state is the opposite of the check mark, whatever the setting holds: checked with the
// setting on gives off, and then unchecked with the setting off gives on.
TEST_F(ViewerCommandsTest, ToggleStartsFromTheCheckMarkNotFromTheSetting) {
    // A check mark that disagrees with the setting decides: checked means on.
    viewer().trayMenu.setChecked(40007, true);
    viewer().settings_.mouseChase = true;
    choose(40007);
    EXPECT_FALSE(viewer().settings_.mouseChase);
    viewer().settings_.mouseChase = false;
    choose(40007);
    EXPECT_TRUE(viewer().settings_.mouseChase);
}

// Command 113 stops playing, pauses the animation and stops the sound. The 700 ms that pass on the
// fake clock are added to pausedTotal when time resumes, and the sound plays again.
TEST_F(ViewerCommandsTest, StopTimeTwicePausesAndResumesTheClockAndTheSound) {
    giveActionASound();
    AnimationManager& animation = viewer().sceneState.animation;
    viewer().sceneState.viewControl.playing = true;
    choose(113);
    EXPECT_TRUE(checked(113));
    EXPECT_FALSE(viewer().sceneState.viewControl.playing);
    EXPECT_TRUE(animation.paused);
    test.platform.clock.advance(700);
    choose(113);
    EXPECT_FALSE(checked(113));
    EXPECT_TRUE(viewer().sceneState.viewControl.playing);
    EXPECT_FALSE(animation.paused);
    EXPECT_EQ(animation.pausedTotal, 700u);
    EXPECT_EQ(sounds, (std::vector<std::string>{"stop", "play"}));
}

// Resuming after 'q', or after a pick while stopped, counted a pause from
// stamp 0 and jumped to the action's end (and so to the next action).
TEST_F(ViewerCommandsTest, ResumingTimeContinuesFromTheFrameOnScreen) {
    // Action 0 spans frames 100 to 400 and action 5 spans 500 to 800. The frames advance 30 per
    // second: after 2000 ms the frame is 100 + 60 = 160, and after 1000 ms it is 130.
    AnimationManager& animation = viewer().sceneState.animation;
    animation.actions[0].startFrame = 100;
    animation.actions[0].endFrame = 400;
    animation.actions[5].startFrame = 500;
    animation.actions[5].endFrame = 800;
    // Keys go through the window listener, the same path a typed character takes.
    platform::MainWindowListener& keys = viewer().windowListener();
    // Moves the fake clock on, lets the animation read it, and returns the frame now shown.
    const auto frameIn = [&](std::uint32_t ms) {
        test.platform.clock.advance(ms);
        animation.updateClock(test.platform.clock.nowMs());
        return animation.integerFrame();
    };
    const auto start = [&](std::int32_t action) {
        ASSERT_TRUE(animation.startAction(action, test.platform.clock.nowMs()));
        viewer().sceneState.viewControl.playing = true;
    };

    {
        SCOPED_TRACE("space after q");
        start(0);
        EXPECT_EQ(frameIn(2000), 160);
        // After 'q' and a 3000 ms wait, space resumes at the action's start frame 100 rather than
        // counting the wait as play.
        keys.characterTyped(U'q');
        test.platform.clock.advance(3000);
        keys.characterTyped(U' ');
        EXPECT_EQ(frameIn(0), 100);
        EXPECT_EQ(frameIn(1000), 130);
    }
    {
        SCOPED_TRACE("Stop, a pick, Play");
        start(0);
        EXPECT_EQ(frameIn(1000), 130);
        choose(113);
        test.platform.clock.advance(2000);
        // A pick made while stopped starts action 5, so resuming shows its start frame 500 and
        // then 530, not a frame past the pause.
        viewer().actionPlayer.playAction(std::nullopt, 5, "head");
        test.platform.clock.advance(2000);
        choose(113);
        EXPECT_EQ(frameIn(0), 500);
        EXPECT_EQ(frameIn(1000), 530);
    }
    {
        SCOPED_TRACE("the developer menu's Stop, then space");
        start(0);
        EXPECT_EQ(frameIn(1000), 130);
        // The developer menu's Stop (40001) is a pause. After 4000 ms, resuming continues from
        // 130, as if no time had passed.
        choose(40001);
        test.platform.clock.advance(4000);
        keys.characterTyped(U' ');
        EXPECT_EQ(frameIn(0), 130);
        EXPECT_EQ(frameIn(1000), 160);
    }
    {
        SCOPED_TRACE("the developer menu's Stop, then its Play");
        start(0);
        EXPECT_EQ(frameIn(1000), 130);
        choose(40001);
        test.platform.clock.advance(4000);
        choose(40000);
        EXPECT_EQ(frameIn(0), 130);
        EXPECT_EQ(frameIn(1000), 160);
        // Play while already playing neither restarts nor pauses, so one more second gives 160 +
        // 30 = 190.
        choose(40000);  // playing already: the clock runs on
        EXPECT_EQ(frameIn(1000), 190);
    }
    {
        SCOPED_TRACE("Stop, a pick, space");
        start(0);
        EXPECT_EQ(frameIn(1000), 130);
        keys.characterTyped(U' ');
        viewer().actionPlayer.playAction(std::nullopt, 5, "head");
        test.platform.clock.advance(5000);
        keys.characterTyped(U' ');
        EXPECT_EQ(frameIn(0), 500);
        EXPECT_EQ(frameIn(1000), 530);
    }
}

TEST_F(ViewerCommandsTest, ADroppedNameWrittenOnWindowsFindsItsFile) {
    const std::filesystem::path folder =
        std::filesystem::path(::testing::TempDir()) / ("plimbo-drop-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "extras");
    std::ofstream(folder / "extras" / "bow.txt") << "mesh bow World\n v 0 0 0\n v 1 1 0\n";
    const std::filesystem::path previous = std::filesystem::current_path();
    // The dropped name is relative, so the working folder is switched to the temporary folder for
    // the call and then put back.
    std::filesystem::current_path(folder);
    // The name uses backslashes and different letter case from the file on disk. The mesh "bow" in
    // the file's contents appears in the model only if the name was matched to extras/bow.txt.
    viewer().windowListener().filesDropped({"Extras\\Bow.TXT"});
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
    const auto& meshes = viewer().sceneState.model.meshes;
    EXPECT_TRUE(std::any_of(meshes.begin(), meshes.end(),
                            [](const auto& mesh) { return mesh->name == "bow"; }));
}

// Turning quiet on stops and rewinds the sound. Turning it off rewinds first, so the sound plays
// from the start.
TEST_F(ViewerCommandsTest, QuietStopsAndRewindsAndUnquietPlaysFromTheStart) {
    giveActionASound();
    choose(40004);
    EXPECT_EQ(sounds, (std::vector<std::string>{"stop", "rewind"}));
    sounds.clear();
    choose(40004);
    EXPECT_EQ(sounds, (std::vector<std::string>{"rewind", "play"}));
}

// While quiet, Play and Stop only flip playing: they cause no sound calls and no pause. Once quiet
// is off, the same commands play and stop the sound.
TEST_F(ViewerCommandsTest, PlayAndStopChangeOnlyPlayingWhileQuiet) {
    giveActionASound();
    viewer().settings_.quiet = true;
    choose(40000);
    EXPECT_TRUE(viewer().sceneState.viewControl.playing);
    choose(40001);
    EXPECT_FALSE(viewer().sceneState.viewControl.playing);
    EXPECT_TRUE(sounds.empty());
    EXPECT_FALSE(viewer().sceneState.animation.paused);

    viewer().settings_.quiet = false;
    choose(40000);
    choose(40001);
    EXPECT_EQ(sounds, (std::vector<std::string>{"play", "stop"}));
}

// 40100 sets 10 frames per second and a 1000 / 10 = 100 ms interval. 40105, the 60 fps item of the
// FrameRate submenu, gives 1000 / 60 truncated to 16 ms.
TEST_F(ViewerCommandsTest, FrameRatesSetTheRateAndRememberTheCommand) {
    choose(40100);
    EXPECT_EQ(viewer().frameRateCommand, 40100);
    EXPECT_EQ(viewer().sceneState.animation.frameRate, 10);
    EXPECT_EQ(viewer().pacer.timing().interval, 100u);
    choose(40105);
    EXPECT_EQ(viewer().pacer.timing().interval, 16u);
}

TEST_F(ViewerCommandsTest, QuitEndsTheProgram) {
    choose(40002);
    EXPECT_EQ(viewer().runState, RunState::Quit);
}

TEST_F(ViewerCommandsTest, AboutBoxHasItsCaptionAndText) {
    choose(40003);
    ASSERT_EQ(test.platform.messageBox.shown.size(), 1u);
    const platform::MessageBoxRequest& box = test.platform.messageBox.shown[0];
    EXPECT_EQ(box.caption, "About...");
    EXPECT_EQ(box.text,
              "       --- Plimbo 2008冬 Version ---       \nDRAW on idle\n\n操作:\n    "
              "マウス左ボタンで移動\n    マウス右ボタンで回転\n    スペースキーで動作停止");
    // This box is owned by the main window, whereas the new-mail box has no owner.
    EXPECT_EQ(box.owner, viewer().window.get());
}

TEST_F(ViewerCommandsTest, DisplaySizeSubmenuFor800x600HasFourItemsAndRestartsAtTheSamePlace) {
    // A 240x320 window on an 800x600 screen gets four sizes. The last fits the height: 600 / 320 =
    // 1.875, and 240 x 1.875 = 450. A scale of 1.0 checks the 1x item.
    viewer().displaySizes = buildDisplaySizes({240, 320}, {800, 600});
    viewer().scale = 1.0f;
    buildRunTimeSubmenus(viewer());
    const std::vector<platform::MenuItem>& sizes =
        *viewer().trayMenu.submenuAt(std::vector<std::size_t>{8});
    ASSERT_EQ(sizes.size(), 4u);
    EXPECT_EQ(sizes[0].text, "0.5倍(120×160)");
    EXPECT_EQ(sizes[1].text, "1倍(240×320)");
    EXPECT_EQ(sizes[2].text, "1.5倍(360×480)");
    EXPECT_EQ(sizes[3].text, "画面いっぱい(450×600)");
    EXPECT_TRUE(sizes[1].checked);
    EXPECT_FALSE(sizes[0].checked);

    viewer().windowPosition_ = {130, 70};
    // Ids run from 40300 by list position. Choosing the current size, or 40304 past the fourth
    // item, keeps the program running.
    choose(40301);  // the current size
    EXPECT_EQ(viewer().runState, RunState::Running);
    choose(40304);  // beyond the list
    EXPECT_EQ(viewer().runState, RunState::Running);
    choose(40303);
    EXPECT_EQ(viewer().runState, RunState::Restart);
    // Full screen is stored as size factor 0 and 1.5x as 15. The window position is saved so that
    // the restart reopens at the same place.
    EXPECT_EQ(viewer().settings_.sizeFactor, 0);
    EXPECT_EQ(viewer().settings_.winX, 130);
    EXPECT_EQ(viewer().settings_.winY, 70);
    choose(40302);
    EXPECT_EQ(viewer().settings_.sizeFactor, 15);
}

TEST_F(ViewerCommandsTest, AntialiasingModesBelowTheCurrentOneRebuildTheWindow) {
    // Each mode pairs a sample count with a pixel format id. Format 14 is the current one, so the
    // 4x item (40202) is checked and choosing it changes nothing.
    viewer().antialiasModes = {{1, 11, "なし"}, {2, 12, "2倍"}, {4, 14, "4倍"}};
    viewer().selectedPixelFormat = 14;
    buildRunTimeSubmenus(viewer());
    const std::vector<platform::MenuItem>& modes =
        *viewer().trayMenu.submenuAt(std::vector<std::size_t>{7});
    ASSERT_EQ(modes.size(), 3u);
    EXPECT_EQ(modes[0].text, "なし");
    EXPECT_EQ(modes[2].text, "4倍");
    EXPECT_TRUE(modes[2].checked);

    choose(40202);
    EXPECT_EQ(viewer().runState, RunState::Running);
    viewer().windowPosition_ = {5, 6};
    // 40201 picks the 2x mode, so the program restarts with 2 samples and keeps the window
    // position.
    choose(40201);
    EXPECT_EQ(viewer().runState, RunState::Restart);
    EXPECT_EQ(viewer().settings_.antialiasSamples, 2);
    EXPECT_EQ(viewer().settings_.winX, 5);
}

TEST_F(ViewerCommandsTest, TrayMenuEndsWithQuitWithoutAFeedAndWithConnectNowWithOne) {
    // Without a feed URL nothing is appended, so Quit stays last and 115 is unregistered. Once a
    // URL is set, the same call appends the connect item and registers 115.
    addConnectNowItem(viewer());
    EXPECT_EQ(viewer().trayMenu.popup()->back().id, 40002);
    EXPECT_FALSE(viewer().trayMenu.isRegistered(115));

    viewer().setFeedUrl("http://127.0.0.1:9/feed.xml");
    addConnectNowItem(viewer());
    const platform::MenuItem& last = viewer().trayMenu.popup()->back();
    EXPECT_EQ(last.id, 115);
    EXPECT_EQ(last.text, "RSSサーバへ直ちに接続");
    EXPECT_TRUE(viewer().trayMenu.isRegistered(115));
}

TEST_F(ViewerCommandsTest, ConnectNowDownloadsTheFeedOffTheMainThreadAndAppliesItBetweenFrames) {
    viewer().setFeedUrl("http://127.0.0.1:9/feed.xml");
    addConnectNowItem(viewer());
    ASSERT_FALSE(viewer().feedDownloader.busy());
    // choose returns while the download is still busy, and no message has been shown yet.
    choose(115);
    // The command returns with the download under way, not done.
    EXPECT_TRUE(viewer().feedDownloader.busy());
    EXPECT_TRUE(test.platform.messageBox.shown.empty());
    // No HTTP client here: the download ends in a transport failure, whose
    // message shows when the result is applied between frames.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Polls for up to 30 s for the worker's result, without applying it.
    while (!viewer().feedDownloader.resultWaiting() &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(viewer().feedDownloader.resultWaiting());
    EXPECT_TRUE(test.platform.messageBox.shown.empty()) << "shown off the main thread";
    // poll returns true when it has applied a waiting result. Only then does the error box appear,
    // on this thread, and the downloader stops being busy.
    EXPECT_TRUE(viewer().feedDownloader.poll());
    ASSERT_EQ(test.platform.messageBox.shown.size(), 1u);
    EXPECT_EQ(test.platform.messageBox.shown[0].text, "URLが間違っているようです");
    EXPECT_FALSE(viewer().feedDownloader.busy());
}

TEST_F(ViewerCommandsTest, HeadTrackingWithoutARemoteWarnsAndStaysOff) {
    // Switching on with no remote present shows one box and leaves both the setting and the check
    // mark off.
    choose(40013);
    ASSERT_EQ(test.platform.messageBox.shown.size(), 1u);
    EXPECT_EQ(test.platform.messageBox.shown[0].text, "Wii リモコンが見つかりません");
    EXPECT_EQ(test.platform.messageBox.shown[0].caption, "Wii remote not found");
    EXPECT_FALSE(viewer().settings_.headTracking);
    EXPECT_FALSE(checked(40013));

    // Switching off (the item checked) asks for no remote.
    viewer().trayMenu.setChecked(40013, true);
    viewer().settings_.headTracking = true;
    choose(40013);
    EXPECT_EQ(test.platform.messageBox.shown.size(), 1u);
    EXPECT_FALSE(viewer().settings_.headTracking);
    EXPECT_FALSE(checked(40013));
}

// No answer is queued, so the confirmation box lets the save go ahead. Saving takes mouse_trace
// and nosound from the check marks, not from the settings: quiet is true but unchecked, so 0 is
// stored.
TEST_F(ViewerCommandsTest, SaveWritesTheCheckMarksAndDeleteLeavesDefaultsForTheNextStart) {
    viewer().trayMenu.setChecked(40007, true);
    viewer().settings_.quiet = true;  // the setting, not its (clear) check mark
    window().rect = {40, 50, 280, 370};
    viewer().sceneState.rotY = 33.7f;
    choose(40008);
    ASSERT_EQ(test.platform.messageBox.shown.size(), 1u);
    EXPECT_EQ(test.platform.messageBox.shown[0].text, "現在の設定をレジストリに保存しますか？");

    std::unique_ptr<platform::SettingsKey> key = test.registry().openKey(kSettingsKey, false);
    ASSERT_NE(key, nullptr);
    // Returns the first byte of a 4-byte value. 0xFF stands for a missing value or one of another
    // size.
    const auto dword = [&](const char* name) {
        const std::optional<platform::RegistryValue> value = key->query(name);
        EXPECT_TRUE(value.has_value()) << name;
        return value && value->data.size() == 4 ? value->data[0] : 0xFF;
    };
    EXPECT_EQ(dword("mouse_trace"), 1);
    EXPECT_EQ(dword("nosound"), 0);
    EXPECT_EQ(dword("no_connect"), 0);
    EXPECT_EQ(dword("winx"), 40);
    // The angle is stored as a whole number, so 33.7 becomes 33.
    EXPECT_EQ(dword("roty"), 33);
    // The key is released before the delete command runs.
    key.reset();

    choose(40009);
    EXPECT_EQ(test.platform.messageBox.shown.back().text, "レジストリ情報を削除しますか？");
    ViewerSettings restarted;
    // After the delete, reading fails and leaves the settings at their defaults.
    EXPECT_FALSE(readSettings(restarted, test.registry()));
    EXPECT_EQ(restarted, ViewerSettings{});
    // The running program keeps its settings.
    EXPECT_TRUE(viewer().settings_.mouseChase);
}

TEST_F(ViewerCommandsTest, CancelledSaveWritesNothing) {
    // The queued Cancel answers the confirmation box, so no settings key is created.
    test.platform.messageBox.answers.push_back(platform::MessageResult::Cancel);
    choose(40008);
    EXPECT_EQ(test.registry().openKey(kSettingsKey, false), nullptr);
}

// A root with two categories of two items each, the first of each selected.
std::unique_ptr<EquipmentCategory> twoByTwo() {
    auto root = std::make_unique<EquipmentCategory>("dress", nullptr);
    for (const char* name : {"hats", "ribbons"}) {
        auto category = std::make_unique<EquipmentCategory>(name, nullptr);
        // The single selection rule means that choosing one item replaces the selected one in its
        // category.
        category->selectionRule = SelectionRule::single;
        for (int k = 0; k < 2; ++k) {
            category->addChild(
                std::make_unique<EquipmentItem>(std::string(name) + std::to_string(k), nullptr));
        }
        category->selected.insert(std::string(name) + "0");
        root->addChild(std::move(category));
    }
    return root;
}

TEST_F(ViewerCommandsTest, EquipmentMenuNumbersItemsDepthFirstInTheirCategoriesPopups) {
    viewer().sceneState.model.equipmentRoot = twoByTwo();
    // The queued choice 40403 is the last item in depth-first order (hats 40400 and 40401, ribbons
    // 40402 and 40403).
    test.menus.choices.push_back(40403);
    openDeveloperMenu(viewer(), {300, 400});
    ASSERT_EQ(test.menus.openings.size(), 1u);
    const auto& opening = test.menus.openings[0];
    // The viewer counted as having a menu open while the popup was up and not afterwards, so the
    // choice was applied once the menu had closed.
    EXPECT_TRUE(opening.menuOpenDuring);
    EXPECT_FALSE(viewer().isMenuOpen());
    EXPECT_EQ(opening.at, (platform::ScreenPoint{300, 400}));
    ASSERT_EQ(opening.items.size(), 4u);
    EXPECT_EQ(opening.items[2].text, "FrameRate");
    EXPECT_TRUE(opening.items[2].items[5].checked);  // 60 fps
    const platform::MenuItem& dress = opening.items[3];
    EXPECT_EQ(dress.text, "dress");
    ASSERT_EQ(dress.items.size(), 2u);
    const char* names[2][2] = {{"hats0", "hats1"}, {"ribbons0", "ribbons1"}};
    for (std::size_t c = 0; c < 2; ++c) {
        ASSERT_EQ(dress.items[c].kind, platform::MenuItem::Kind::Submenu);
        ASSERT_EQ(dress.items[c].items.size(), 2u);
        for (std::size_t k = 0; k < 2; ++k) {
            const platform::MenuItem& item = dress.items[c].items[k];
            EXPECT_EQ(item.id, static_cast<int>(40400 + 2 * c + k));
            EXPECT_EQ(item.text, names[c][k]);
            EXPECT_EQ(item.checked, k == 0);
        }
    }
    // The choice ran after the menu went: ribbons1 replaces ribbons0.
    EXPECT_FALSE(viewer().developerMenu.isLoaded());
    const auto* ribbons =
        static_cast<EquipmentCategory*>(viewer().sceneState.model.equipmentRoot->child(1));
    EXPECT_EQ(ribbons->selected, (std::set<std::string>{"ribbons1"}));
}

TEST_F(ViewerCommandsTest, EquipmentIdentifiersOutsideTheTreeAreIgnored) {
    // A larger tree's menu left the equipment handler registered for 40404
    // and 40405; the tree now loaded has four items, one of which still
    // carries a number from that older menu.
    auto larger = twoByTwo();
    for (std::size_t c = 0; c < 2; ++c) {
        static_cast<EquipmentCategory*>(larger->child(c))
            ->addChild(std::make_unique<EquipmentItem>("extra", nullptr));
    }
    viewer().sceneState.model.equipmentRoot = std::move(larger);
    // Six items number 40400 to 40405, so the handler stays registered up to 40405.
    openDeveloperMenu(viewer(), {0, 0});
    ASSERT_TRUE(viewer().developerMenu.isRegistered(40405));
    viewer().sceneState.model.equipmentRoot = twoByTwo();
    auto* hats = static_cast<EquipmentCategory*>(viewer().sceneState.model.equipmentRoot->child(0));
    static_cast<EquipmentItem*>(hats->child(1))->identifier = 40404;
    for (int id : {40404, 40405}) {
        // Even hats1, which carries 40404, is not selected, so the ids are matched by position in
        // the current tree and not by the identifier stored on the item.
        choose(id);  // beyond the four items: nothing happens, no crash
        EXPECT_EQ(hats->selected, (std::set<std::string>{"hats0"})) << id;
    }
}

TEST_F(ViewerCommandsTest, DeepOrHugeEquipmentTreesStayWithinTheMenuLimits) {
    // A corrupt file can nest categories without end: the menu stops at
    // its depth limit instead of walking (or recursing) all the way down.
    auto root = std::make_unique<EquipmentCategory>("root", nullptr);
    EquipmentCategory* level = root.get();
    // 5000 nested categories with a single item at the bottom.
    for (int depth = 0; depth < 5000; ++depth) {
        auto next = std::make_unique<EquipmentCategory>("c", nullptr);
        EquipmentCategory* raw = next.get();
        level->addChild(std::move(next));
        level = raw;
    }
    level->addChild(std::make_unique<EquipmentItem>("deep", nullptr));
    viewer().sceneState.model.equipmentRoot = std::move(root);
    openDeveloperMenu(viewer(), {0, 0});
    const platform::MenuItem* menu = &test.menus.openings.back().items[3];
    std::size_t depth = 0;
    // Follows first children down to an empty item list, counting the levels below the equipment
    // popup.
    while (!menu->items.empty()) {
        menu = &menu->items[0];
        ++depth;
    }
    EXPECT_EQ(depth + 1, kMaxEquipmentMenuDepth);  // the equipment popup counts as well

    // Identifiers stop where 16 bits end.
    auto wide = std::make_unique<EquipmentCategory>("wide", nullptr);
    // 30000 items, but only ids 40400 to 65535 fit, so 65535 - 40400 + 1 = 25136 entries are made
    // and the last has id 65535.
    for (int k = 0; k < 30000; ++k) {
        wide->addChild(std::make_unique<EquipmentItem>(std::to_string(k), nullptr));
    }
    viewer().sceneState.model.equipmentRoot = std::move(wide);
    openDeveloperMenu(viewer(), {0, 0});
    const std::vector<platform::MenuItem>& items = test.menus.openings.back().items[3].items;
    ASSERT_EQ(items.size(), 65535u - 40400u + 1u);
    EXPECT_EQ(items.back().id, 65535);
}

TEST_F(ViewerCommandsTest, DeveloperMenuWithoutEquipmentHasThreeEntriesAndRunsTheFrameRate) {
    // The queued choice 40100 is applied when the menu closes, which sets the frame rate to 10.
    test.menus.choices.push_back(40100);
    openDeveloperMenu(viewer(), {10, 20});
    ASSERT_EQ(test.menus.openings.size(), 1u);
    EXPECT_EQ(test.menus.openings[0].items.size(), 3u);
    EXPECT_EQ(viewer().frameRateCommand, 40100);
    // The next opening checks the new rate.
    openDeveloperMenu(viewer(), {10, 20});
    // Item 0 of the FrameRate submenu is 10 fps and item 5 is 60 fps.
    EXPECT_TRUE(test.menus.openings[1].items[2].items[0].checked);
    EXPECT_FALSE(test.menus.openings[1].items[2].items[5].checked);
}

TEST_F(ViewerCommandsTest, TrayLeftPressOpensTheTrayMenuAtTheCursorAndDoubleClickHides) {
    ASSERT_NE(test.tray.listener, nullptr);
    // The tray icon was added with icon resource 124 and its tip, and a left press opens the
    // 17-item tray menu at the press point. The queued Quit is then run.
    EXPECT_EQ(test.tray.options.iconResource, 124);
    EXPECT_EQ(test.tray.options.tip, "Plimbo (ぷりんぼ)");
    test.menus.choices.push_back(40002);
    test.tray.listener->trayLeftPressed({900, 10});
    ASSERT_EQ(test.menus.openings.size(), 1u);
    EXPECT_EQ(test.menus.openings[0].at, (platform::ScreenPoint{900, 10}));
    EXPECT_EQ(test.menus.openings[0].items.size(), 17u);
    EXPECT_EQ(viewer().runState, RunState::Quit);

    window().visible = true;
    viewer().sceneState.viewControl.playing = true;
    // Each double click flips the window's visibility and playing together.
    test.tray.listener->trayLeftDoubleClicked();
    EXPECT_FALSE(window().visible);
    EXPECT_FALSE(viewer().sceneState.viewControl.playing);
    test.tray.listener->trayLeftDoubleClicked();
    EXPECT_TRUE(window().visible);
    EXPECT_TRUE(viewer().sceneState.viewControl.playing);
}

// The item of `id` in a menu as it was opened (null when absent).
const platform::MenuItem* findItem(const std::vector<platform::MenuItem>& items, int id) {
    for (const platform::MenuItem& item : items) {
        // Only Command items match, so a submenu that carries the same id is searched but never
        // returned.
        if (item.id == id && item.kind == platform::MenuItem::Kind::Command) {
            return &item;
        }
        if (const platform::MenuItem* inner = findItem(item.items, id)) {
            return inner;
        }
    }
    return nullptr;
}

TEST_F(ViewerCommandsTest, TranslucentIsUnavailableWhileNoCompositingManagerRuns) {
    viewer().settings_.translucent = true;
    viewer().trayMenu.setChecked(40006, true);
    // With, without, and with again: the state follows each opening.
    for (const bool composited : {true, false, true}) {
        SCOPED_TRACE(composited ? "with a compositing manager" : "without one");
        window().translucency = composited;
        test.tray.listener->trayLeftPressed({900, 10});
        ASSERT_FALSE(test.menus.openings.empty());
        const platform::MenuItem* item = findItem(test.menus.openings.back().items, 40006);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text, "半透明");
        EXPECT_EQ(item->enabled, composited);
        EXPECT_TRUE(item->checked) << "the setting itself stays";
    }
}

// A right-button press at client point 20,30 and screen point 120,230, with the given modifier
// keys added.
platform::MouseEvent rightClick(std::uint32_t modifiers) {
    platform::MouseEvent event;
    event.x = 20;
    event.y = 30;
    event.screen = {120, 230};
    event.keyState = platform::kMkRButton | modifiers;
    return event;
}

TEST_F(ViewerCommandsTest, ShiftRightClickOpensTheTrayMenuOnlyWithoutATrayIcon) {
    viewer().windowEvents().attach(&window());
    platform::MainWindowListener& listener = viewer().windowListener();
    // Shift with a right click does nothing while the tray icon exists.
    listener.mousePressed(platform::MouseButton::Right, platform::ClickKind::Single,
                          rightClick(platform::kMkShift));
    EXPECT_TRUE(test.menus.openings.empty());

    removeTrayIcon(viewer());
    test.tray.hasArea = false;
    ::testing::internal::CaptureStderr();
    // With no tray area, adding fails. Two attempts print the no-tray message to standard error
    // only once.
    addTrayIcon(viewer());
    addTrayIcon(viewer());
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, kNoTrayMessage);  // once

    // Shift together with Control opens nothing.
    listener.mousePressed(platform::MouseButton::Right, platform::ClickKind::Single,
                          rightClick(platform::kMkShift | platform::kMkControl));
    EXPECT_TRUE(test.menus.openings.empty());
    // Shift alone now opens the 17-item tray menu at the event's screen point, not at the client
    // point.
    listener.mousePressed(platform::MouseButton::Right, platform::ClickKind::Single,
                          rightClick(platform::kMkShift));
    ASSERT_EQ(test.menus.openings.size(), 1u);
    EXPECT_EQ(test.menus.openings[0].items.size(), 17u);
    EXPECT_EQ(test.menus.openings[0].at, (platform::ScreenPoint{120, 230}));
    // Ctrl + right click is still the developer menu.
    listener.mousePressed(platform::MouseButton::Right, platform::ClickKind::Single,
                          rightClick(platform::kMkControl));
    ASSERT_EQ(test.menus.openings.size(), 2u);
    EXPECT_EQ(test.menus.openings[1].items.size(), 3u);
    // Detaches the fake window from the window events so they no longer refer to it.
    viewer().windowEvents().attach(nullptr);
}

}  // namespace
}  // namespace plimbo
