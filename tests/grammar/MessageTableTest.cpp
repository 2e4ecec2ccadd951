// Message tables: the greeting, messages attached to actions, comments, the
// line-break rule, the report of undefined actions and the file limits.
#include "grammar/MessageTable.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/FakePlatform.h"
#include "support/TestViewer.h"

namespace plimbo {
namespace {

// Fixture whose viewer has only actions 3 and 5 defined, by setting their number. It has a window
// so the message box's owner can be checked.
class MessageTable : public ::testing::Test {
  protected:
    MessageTable() {
        // Actions 3 and 5 are defined, as "anim" lines would have done.
        viewer.animation.actions[3].number = 3;
        viewer.animation.actions[5].number = 5;
        viewer.window = &window;
    }

    const std::vector<MessageEntry>& messages(std::size_t action) const {
        return viewer.animation.actions[action].messages;
    }

    testing::TestViewer viewer;
    testing::TestWindow window;
    testing::FakeMessageBox box;
};

// A "-" line sets the greeting and its seconds. A digit line adds a message to that action, with
// seconds cut to an integer (4.9 gives 4) and an hour of "*" stored as -1. Tabs separate like
// blanks. "#" lines, lines starting with a blank and lines whose first word is not a number are
// skipped.
TEST_F(MessageTable, GreetingHourAndAnyHourLines) {
    readMessageTable(
        "# comment 3 3 3 skipped\n"
        "- 5 * Good morning!\n"
        "3 4.9 7 at seven\n"
        "3\t2\t*\tany hour\n"
        " 5 1 * indented: skipped\n"
        "x 5 1 * skipped\n",
        viewer, box);
    EXPECT_EQ(viewer.pending, "Good morning!\n") << "the text keeps its line feed";
    EXPECT_EQ(viewer.pendingSeconds, 5);
    ASSERT_EQ(messages(3).size(), 2u);
    EXPECT_EQ(messages(3)[0].seconds, 4);
    EXPECT_EQ(messages(3)[0].hour, 7);
    EXPECT_EQ(messages(3)[0].text, "at seven\n");
    EXPECT_EQ(messages(3)[0].reserved, -1);
    EXPECT_EQ(messages(3)[1].hour, -1);
    EXPECT_EQ(messages(3)[1].text, "any hour\n");
    EXPECT_TRUE(messages(5).empty());
    EXPECT_TRUE(box.shown.empty());
}

// Each line naming an undefined or out-of-range action shows one error box owned by the viewer's
// window, and reading goes on with the next line.
TEST_F(MessageTable, UndefinedActionShowsTheBoxAndTheNextLineStillLoads) {
    readMessageTable(
        "12 3 * nobody defined twelve\n"
        "1000 3 * beyond the table\n"
        "5 3 * still read\n",
        viewer, box);
    ASSERT_EQ(box.shown.size(), 2u);
    EXPECT_EQ(box.shown[0].text, "メッセージを設定するアクションがありません: id=12");
    EXPECT_EQ(box.shown[1].text, "メッセージを設定するアクションがありません: id=1000");
    EXPECT_EQ(box.shown[0].caption, "MessageFile");
    EXPECT_EQ(box.shown[0].icon, platform::MessageIcon::Error);
    EXPECT_EQ(box.shown[0].buttons, platform::MessageButtons::Ok);
    EXPECT_EQ(box.shown[0].owner, &window);
    ASSERT_EQ(messages(5).size(), 1u);
    EXPECT_EQ(messages(5)[0].text, "still read\n");
}

// A backslash followed by n becomes a blank plus a line feed, and any other backslash, including
// one at the end, is kept. A lead byte 0x83 carries its next byte with it, so only a backslash
// after that pair starts an escape.
TEST(MessageTableText, BackslashNBecomesABlankAndALineFeed) {
    const std::pair<std::string, std::string> cases[] = {
        {"one\\ntwo", "one \ntwo"},
        {"\\n\\n", " \n \n"},
        {"back\\slash", "back\\slash"},
        {"trailing\\", "trailing\\"},
        // "ソ" is 0x83 0x5C: its second byte is not a backslash.
        {"\x83\x5Cn", "\x83\x5Cn"},
        {"\x83\x5C\\n", "\x83\x5C \n"},
    };
    for (const auto& [text, expanded] : cases) {
        EXPECT_EQ(expandLineBreaks(text), expanded) << text;
    }
}

// CRLF reads as LF. A 606-byte line keeps only kMessageLineLength - 6 text bytes after its 6-byte
// "3 1 * " prefix, with no line feed. The last line keeps no line feed because it had none.
TEST_F(MessageTable, LineEndsAndLengths) {
    std::string longLine = "3 1 * ";
    longLine += std::string(600, 'x');
    readMessageTable("3 1 * crlf\r\n" + longLine + "\n3 1 * last line without line feed", viewer,
                     box);
    ASSERT_EQ(messages(3).size(), 3u);
    EXPECT_EQ(messages(3)[0].text, "crlf\n") << "read as a text file reads it";
    EXPECT_EQ(messages(3)[1].text, std::string(kMessageLineLength - 6, 'x'))
        << "the rest of a line past 511 bytes is dropped, its line feed with it";
    EXPECT_EQ(messages(3)[2].text, "last line without line feed");
}

// Every prefix of the table, down to the empty one, must load. Action 3 gets at most its one
// message, and the undefined action 12 shows at most one box, wherever the cut falls.
TEST_F(MessageTable, EveryCutOfATableLoadsWhatItHolds) {
    const std::string table = "- 5 * hi\\n\n3 2 7 seven\r\n#\n12 1 * x\n5 1 * y";
    for (std::size_t cut = 0; cut <= table.size(); ++cut) {
        testing::TestViewer fresh;
        fresh.animation.actions[3].number = 3;
        fresh.animation.actions[5].number = 5;
        testing::FakeMessageBox boxes;
        readMessageTable(std::string_view(table).substr(0, cut), fresh, boxes);
        EXPECT_LE(fresh.animation.actions[3].messages.size(), 1u);
        EXPECT_LE(boxes.shown.size(), 1u);
    }
}

// loadMessageTable reports true only when it read a file. An empty path, a missing file and a
// directory each give false with no message box.
TEST_F(MessageTable, FilesAreReadWholeAndMissingOnesSilently) {
    const auto directory = std::filesystem::path(::testing::TempDir()) /
                           ("message-table-" + std::to_string(::getpid()));
    std::filesystem::create_directories(directory);
    const std::string path = (directory / "data.glj.txt").string();
    std::ofstream(path, std::ios::binary) << "3 2 * from a file\n";

    EXPECT_TRUE(loadMessageTable(path, viewer, box));
    ASSERT_EQ(messages(3).size(), 1u);
    EXPECT_EQ(messages(3)[0].text, "from a file\n");
    EXPECT_FALSE(loadMessageTable("", viewer, box));
    EXPECT_FALSE(loadMessageTable((directory / "missing.txt").string(), viewer, box));
    EXPECT_FALSE(loadMessageTable(directory.string(), viewer, box)) << "a directory";
    EXPECT_TRUE(box.shown.empty());
    std::filesystem::remove_all(directory);
}

}  // namespace
}  // namespace plimbo
