// The start-up shortcut command, the new-mail notification and the count
// line the mail socket reads.
#include <gtest/gtest.h>

#include <string>

#include "CommandTestViewer.h"
#include "app/MailNotification.h"
#include "app/StartupShortcut.h"
#include "app/ViewerCommands.h"
#include "app/ViewerTray.h"
#include "platform/MailSocket.h"

namespace plimbo {
namespace {

using testing::CommandTestViewer;

// The autostart entry's presence is the toggle's state. The first call creates the entry, and the
// second removes it whatever path it is given, so "data.glj" there has no effect. Neither call
// shows a message.
TEST(StartupShortcutTest, TogglingTwiceCreatesThenRemovesTheEntry) {
    testing::FakeAutostart autostart;
    testing::FakeMessageBox messages;
    EXPECT_EQ(toggleStartupShortcut("data/かわいい.glj", autostart, messages),
              ShortcutToggle::Created);
    ASSERT_TRUE(autostart.entry);
    // The executable and the working folder come from the FakeAutostart defaults, not from the
    // data path.
    EXPECT_EQ(autostart.entry->executable, "/opt/plimbo/plimbo");
    // The path as typed: a relative path stays relative to the working folder.
    EXPECT_EQ(autostart.entry->arguments, (std::vector<std::string>{"data/かわいい.glj"}));
    EXPECT_EQ(autostart.entry->workingDirectory, "/home/user/plimbo");
    EXPECT_EQ(autostart.entry->description, "Plimboへのショートカット");
    EXPECT_EQ(toggleStartupShortcut("data.glj", autostart, messages), ShortcutToggle::Removed);
    EXPECT_FALSE(autostart.entry);
    EXPECT_TRUE(messages.shown.empty());
}

// A start from an optical disc is refused before anything is written, and the user gets exactly
// one error box.
TEST(StartupShortcutTest, OpticalDiscStartIsRefusedAndWritesNothing) {
    testing::FakeAutostart autostart;
    autostart.opticalDisc = true;
    testing::FakeMessageBox messages;
    EXPECT_EQ(toggleStartupShortcut("data.glj", autostart, messages), ShortcutToggle::Refused);
    EXPECT_FALSE(autostart.entry);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              "CD起動なので、スタートアップへのショートカットは登録できません。");
    EXPECT_EQ(messages.shown[0].caption, "ERROR");
}

// Resetting the executable leaves its place unknown. Unlike the refused case, the command then
// reports Failed with no message and no entry.
TEST(StartupShortcutTest, UnknownPlacesMakeTheCommandSilentlyDoNothing) {
    testing::FakeAutostart autostart;
    testing::FakeMessageBox messages;
    autostart.executable.reset();
    EXPECT_EQ(toggleStartupShortcut("data.glj", autostart, messages), ShortcutToggle::Failed);
    EXPECT_FALSE(autostart.entry);
    EXPECT_TRUE(messages.shown.empty());
}

// Menu id 40012 runs the toggle with viewer.dataFilePath as its argument. The quotes in the path
// are passed on unchanged, and a second dispatch removes the entry.
TEST(StartupShortcutCommandTest, CommandUsesTheCommandLinePath) {
    CommandTestViewer test("shortcut-command");
    PlimboViewer& viewer = *test.viewer;
    viewer.dataFilePath = "\"quoted path\".glj";
    addTrayIcon(viewer);
    registerCommands(viewer);
    dispatchMenuCommand(viewer, 40012);
    ASSERT_TRUE(test.autostart.entry);
    EXPECT_EQ(test.autostart.entry->arguments.at(0), "\"quoted path\".glj");
    dispatchMenuCommand(viewer, 40012);
    EXPECT_FALSE(test.autostart.entry);
}

// Each mail test gets a fresh CommandTestViewer with its own fake message box and settings.
class MailNotificationTest : public ::testing::Test {
  protected:
    MailNotificationTest() : test("mail") {}
    PlimboViewer& viewer() { return *test.viewer; }
    CommandTestViewer test;
};

// Counts 110 and then 3 show nothing and leave 3 as the last count. 111 is above 3, so one box
// appears. The repeated 111 is not above the new last count, so no second box follows. The box has
// no owner window.
TEST_F(MailNotificationTest, ACountAboveTheLastShowsOnceAndEveryCountBecomesTheLast) {
    notifyMailCount(viewer(), 110);
    notifyMailCount(viewer(), 3);
    EXPECT_TRUE(test.platform.messageBox.shown.empty());
    EXPECT_EQ(viewer().settings_.lastMailCount, 3u);
    notifyMailCount(viewer(), 111);
    notifyMailCount(viewer(), 111);
    ASSERT_EQ(test.platform.messageBox.shown.size(), 1u);
    EXPECT_EQ(test.platform.messageBox.shown[0].text, "新着メールあり！！");
    EXPECT_EQ(test.platform.messageBox.shown[0].caption, "POP3 NOTIFY");
    EXPECT_EQ(test.platform.messageBox.shown[0].owner, nullptr);
    EXPECT_EQ(viewer().settings_.lastMailCount, 111u);
}

TEST_F(MailNotificationTest, NewMailPlaysActionNinetyEightWhenItHasFrames) {
    AnimationManager& animation = viewer().sceneState.animation;
    // Resizing to 100 actions makes index 98 exist, and the 500 to 560 frames make that action
    // playable.
    animation.actions.resize(100);
    animation.actions[98].startFrame = 500;
    animation.actions[98].endFrame = 560;
    // The counts arrive through the socket's listener.
    viewer().mailListener().mailCountReceived(4000000000u);
    EXPECT_EQ(animation.startFrame, 500);
    EXPECT_EQ(animation.endFrame, 560);
}

// No actions are set up, so new mail shows the box and leaves the animation's end frame at 0.
TEST_F(MailNotificationTest, NewMailWithoutAMailActionOnlyShowsTheBox) {
    notifyMailCount(viewer(), 200);
    EXPECT_EQ(test.platform.messageBox.shown.size(), 1u);
    EXPECT_EQ(viewer().sceneState.animation.endFrame, 0);
}

// One reader case: the bytes to feed, whether the stream ends after them, and the expected count,
// which is nullopt when the line is rejected or incomplete.
struct LineCase {
    const char* name;
    std::string bytes;
    bool endOfStream;
    std::optional<std::uint32_t> count;
};

// Each case is fed twice, a byte at a time and all at once, and both must agree. 4294967295 is the
// largest 32-bit value, while 4294967296 overflows. Eleven digits are rejected even when their
// value is 1. A line without a newline completes only through finish(). A carriage return is
// accepted only right before the newline, and bytes after the first line are ignored.
TEST(MailCountLineTest, ReadsOneBoundedLineOfDigitsFedByteByByte) {
    const LineCase cases[] = {
        {"plain", "111\n", false, 111u},
        {"carriage return", "42\r\n", false, 42u},
        {"end of stream", "7", true, 7u},
        {"largest", "4294967295\n", false, 4294967295u},
        {"too large", "4294967296\n", false, std::nullopt},
        {"too many digits", "00000000001\n", false, std::nullopt},
        {"empty", "\n", false, std::nullopt},
        {"empty stream", "", true, std::nullopt},
        {"sign", "-1\n", false, std::nullopt},
        {"blank", "1 2\n", false, std::nullopt},
        {"cut short", "12", false, std::nullopt},
        {"lone carriage return", "5\r", true, std::nullopt},
        {"rest ignored", "9\ngarbage", false, 9u},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        platform::MailCountLine line;
        for (const char byte : c.bytes) {
            // A one-byte view of the loop's local char, used only during the call.
            line.feed(std::string_view(&byte, 1));
        }
        // finish() marks the end of the stream, so a final line without a newline, such as "7",
        // can still complete.
        if (c.endOfStream) {
            line.finish();
        }
        EXPECT_EQ(line.count(), c.count);
        // The same in one piece.
        platform::MailCountLine whole;
        whole.feed(c.bytes);
        if (c.endOfStream) {
            whole.finish();
        }
        EXPECT_EQ(whole.count(), c.count);
    }
}

// feed returns how many bytes it used: 3 for "12\n", stopping after the newline. Once the line is
// Complete, feed takes 0 bytes and the count stays 12.
TEST(MailCountLineTest, TakesNothingAfterTheLine) {
    platform::MailCountLine line;
    EXPECT_EQ(line.feed("12\n34\n"), 3u);
    EXPECT_EQ(line.state(), platform::MailCountLine::State::Complete);
    EXPECT_EQ(line.feed("5"), 0u);
    EXPECT_EQ(line.count(), 12u);
}

}  // namespace
}  // namespace plimbo
