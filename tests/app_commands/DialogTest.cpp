/*
 * Covers the modal Dialog, its item helpers and WiimoteDialog. The DialogTest cases register plain
 * handler functions that append to the global events list, and then FakeDialogRunner's script
 * feeds window messages into the dialog procedure while runModal is running. The item helpers are
 * checked directly against FakeDialogWindow texts. The WiimoteDialog cases open the dialog through
 * menu command 40015 on a full CommandTestViewer. They check that the dialog fills its controls
 * from the settings and geometry, recomputes millimetres on each edit, and on OK pushes the values
 * into settings_ and the head tracker without touching the settings store.
 */
#include "app/Dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandTestViewer.h"
#include "app/SettingsStore.h"
#include "app/ViewerCommands.h"
#include "app/ViewerTray.h"
#include "app/WiimoteDialog.h"
#include "resources/WiimoteDialogTemplate.h"

namespace plimbo {
namespace {

using platform::kButtonClicked;
using platform::kEditChanged;
using platform::packCommand;
using testing::FakeDialogRunner;
using testing::FakeDialogWindow;

// The handlers are plain function pointers whose context is passed as null, so they cannot reach
// the fixture and log here instead. SetUp clears the list before each test.
std::vector<std::string> events;

void recordOk(platform::DialogWindow& window, std::uint32_t, void*) {
    // Reads item 5, which recordInit set to "init". OK therefore logs "init:ok", which shows that
    // the init handler ran on the same window first.
    events.push_back(window.itemText(5) + ":ok");
}
void recordCancel(platform::DialogWindow&, std::uint32_t, void*) {
    events.push_back("cancel");
}
void recordOther(platform::DialogWindow&, std::uint32_t command, void*) {
    // The command carries the notification code in its high 16 bits. For the kEditChanged message
    // on control 7 the test expects "other 768".
    events.push_back("other " + std::to_string(command >> 16));
}
void recordInit(platform::DialogWindow& window, void*) {
    window.setItemText(5, "init");
    // currentModalDialog is set only while runModal runs, so during a real run this logs "init
    // modal".
    events.push_back(Dialog::currentModalDialog() != nullptr ? "init modal" : "init");
}

class DialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        events.clear();
        dialog.setInitHandler(&recordInit, nullptr);
        dialog.registerControl(kIdOk, &recordOk, nullptr);
        dialog.registerControl(kIdCancel, &recordCancel, nullptr);
        dialog.registerControl(7, &recordOther, nullptr);
        // A second registration for id 7 is ignored. The expected log shows recordOther, not
        // recordCancel, for control 7.
        dialog.registerControl(7, &recordCancel, nullptr);  // the first entry stays
    }
    // The resource id the dialog hands to the runner, checked later as ranResource.
    Dialog dialog{42};
    FakeDialogRunner runner;
};

TEST_F(DialogTest, OkAndCancelRunTheirHandlersThenCloseTheDialog) {
    struct Case {
        std::uint16_t button;
        const char* handled;
    };
    // Both buttons run their own handler and then end the dialog with result 0, which runModal
    // returns. Control 9 has no handler, so it neither logs nor ends the dialog.
    for (const Case& pressed : {Case{kIdOk, "init:ok"}, Case{kIdCancel, "cancel"}}) {
        events.clear();
        runner.script = [&](FakeDialogWindow& window, platform::DialogProcedure& procedure) {
            procedure.command(window, packCommand(7, kEditChanged));
            procedure.command(window, packCommand(9, kButtonClicked));  // no handler
            EXPECT_FALSE(window.ended);
            procedure.command(window, packCommand(pressed.button, kButtonClicked));
            // ended now holds the result 0, whereas before the button press it held nothing.
            EXPECT_EQ(window.ended, 0);
        };
        EXPECT_EQ(dialog.runModal(runner, nullptr), 0);
        EXPECT_EQ(runner.ranResource, 42);
        EXPECT_EQ(events, (std::vector<std::string>{"init modal", "other 768", pressed.handled}));
        // Once runModal returns, the static current-dialog pointer is cleared, so later messages
        // find no dialog.
        EXPECT_EQ(Dialog::currentModalDialog(), nullptr);
        EXPECT_FALSE(dialog.isModal());
    }
}

// The static entry points reach a dialog only through currentModalDialog. With none running they
// log nothing and leave the window open.
TEST_F(DialogTest, MessagesOutsideAModalRunReachNoDialog) {
    FakeDialogWindow stray;
    Dialog::command(stray, packCommand(kIdOk, kButtonClicked));
    Dialog::initDialog(stray);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(stray.ended);
}

// setItemNumber prints no trailing zeros (30.5, 305). getItemNumber accepts a leading space but
// reads text that is not wholly a number, such as "3x0", as 0.
TEST(DialogItemTest, NumbersAndTextsOfControls) {
    FakeDialogWindow window;
    setItemNumber(window, 1, 30.5f);
    EXPECT_EQ(window.texts[1], "30.5");
    setItemNumber(window, 2, 305.0f);
    EXPECT_EQ(window.texts[2], "305");
    window.texts[3] = "3x0";
    EXPECT_EQ(getItemNumber(window, 3), 0.0);
    window.texts[4] = " 400";
    EXPECT_EQ(getItemNumber(window, 4), 400.0);
    // At most 1023 bytes, never half a character.
    window.texts[5] = std::string(1022, '1') + "あ";
    // 1022 ones plus a three-byte UTF-8 character make 1025 bytes. Cutting at 1023 would split the
    // character, so it is dropped whole and 1022 bytes remain.
    EXPECT_EQ(getItemText(window, 5).size(), 1022u);
    window.texts[6] = std::string(5000, '7');
    EXPECT_EQ(getItemText(window, 6).size(), 1023u);
}

// The picture is 1024x768 and the window 240x320, as the init test reads back. Applying settings_
// to the head tracker first makes both start from the same values, so the tests can tell whether
// OK reached them.
class WiimoteDialogTest : public ::testing::Test {
  protected:
    WiimoteDialogTest() : test("wiimote-dialog") {
        viewer().geometry = {1024, 768, 240, 320};
        viewer().window = std::make_unique<testing::FakeMainWindow>();
        addTrayIcon(viewer());
        registerCommands(viewer());
        viewer().headTracker_.applySettings(viewer().settings_);
    }
    PlimboViewer& viewer() { return *test.viewer; }
    testing::CommandTestViewer test;
};

// Each millimetre field is pixels x display height / picture height 768. For example 1024 x 305 /
// 768 = 406.666…. After 384 is typed, 1024 x 384 / 768 = 512 and 320 x 384 / 768 = 160. Cancel
// then leaves both settings and tracker at 305.
TEST_F(WiimoteDialogTest, InitShowsTheMeasurementsAndTheSizesInPixelsAndMillimetres) {
    test.dialogs.script = [](FakeDialogWindow& window, platform::DialogProcedure& procedure) {
        EXPECT_EQ(window.texts[1040], "305");
        EXPECT_EQ(window.texts[1017], "200");
        EXPECT_EQ(window.texts[1039], "600");
        EXPECT_EQ(window.texts[1018], "30");
        EXPECT_EQ(window.texts[1060], "135");
        EXPECT_EQ(window.texts[1044], "1024");
        EXPECT_EQ(window.texts[1045], "768");
        EXPECT_EQ(window.texts[1052], "240");
        EXPECT_EQ(window.texts[1053], "320");
        EXPECT_EQ(window.texts[1049].substr(0, 7), "406.666");  // 1024 x 305 / 768
        EXPECT_EQ(window.texts[1057].substr(0, 6), "95.312");   // 240 x 305 / 768
        EXPECT_EQ(window.texts[1058].substr(0, 7), "127.083");  // 320 x 305 / 768
        // Typing a new picture height refreshes the millimetres.
        window.texts[1040] = "384";
        procedure.command(window, packCommand(1040, kEditChanged));
        EXPECT_EQ(window.texts[1049], "512");
        EXPECT_EQ(window.texts[1058], "160");
        procedure.command(window, packCommand(kIdCancel, kButtonClicked));
    };
    dispatchMenuCommand(viewer(), 40015);
    EXPECT_EQ(test.dialogs.ranResource, 129);
    // Cancelled: nothing changed.
    EXPECT_EQ(viewer().settings_.wiiDisplayHeight, 305.0f);
    EXPECT_EQ(viewer().headTracker_.heightDisplay(), 305.0f);
}

// Values are taken when a change is reported, not re-read at OK. The 140 typed into 1060 without a
// notification keeps 135, and "3x0" becomes an angle of 0. OK updates settings_ and the tracker,
// but no settings key is created.
TEST_F(WiimoteDialogTest, OkWith400ReachesTheTrackerAndNotTheSettingsStore) {
    test.dialogs.script = [](FakeDialogWindow& window, platform::DialogProcedure& procedure) {
        window.texts[1040] = "400";
        procedure.command(window, packCommand(1040, kEditChanged));
        window.texts[1018] = "3x0";  // not a number: 0
        procedure.command(window, packCommand(1018, kEditChanged));
        window.texts[1060] = "140";  // typed, but its change never reported
        procedure.command(window, packCommand(kIdOk, kButtonClicked));
    };
    dispatchMenuCommand(viewer(), 40015);
    EXPECT_EQ(test.dialogs.window.ended, 0);
    EXPECT_EQ(viewer().settings_.wiiDisplayHeight, 400.0f);
    EXPECT_EQ(viewer().settings_.wiiAngle, 0.0f);
    EXPECT_EQ(viewer().settings_.wiiLedDistance, 135.0f);
    EXPECT_EQ(viewer().headTracker_.heightDisplay(), 400.0f);
    EXPECT_EQ(viewer().headTracker_.angle(), 0.0f);
    EXPECT_EQ(viewer().headTracker_.distanceLeds(), 135.0f);
    EXPECT_EQ(test.registry().openKey(kSettingsKey, false), nullptr);
}

// With no targets there is nothing to fill, so the fake window's texts stay empty, and OK still
// ends the dialog with 0.
TEST(WiimoteDialogWithoutTargetsTest, InstallsNoHandlers) {
    WiimoteDialog dialog(nullptr, nullptr, nullptr);
    FakeDialogRunner runner;
    runner.script = [](FakeDialogWindow& window, platform::DialogProcedure& procedure) {
        procedure.command(window, packCommand(kIdOk, kButtonClicked));
    };
    EXPECT_EQ(dialog.runModal(runner, nullptr), 0);
    EXPECT_TRUE(runner.window.texts.empty());
}

}  // namespace
}  // namespace plimbo
