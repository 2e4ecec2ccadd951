/*
 * Tests parseCommandLine, which turns the argument list into a CommandLine holding a mode, a data
 * file path and snapshot or mail settings. Problems come back as a non-empty error string rather
 * than by failing.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace plimbo {
namespace {

TEST(CommandLine, ThePathDefaultsToDataGljAndIsTakenAsGiven) {
    // With no arguments the name is data.glj, yet dataFileGiven stays false, as checked below.
    EXPECT_EQ(parseCommandLine({}).commandLine.dataFilePath, "data.glj");
    EXPECT_EQ(parseCommandLine({"chars/a.glj"}).commandLine.dataFilePath, "chars/a.glj");
    // Unquoted words make one path, as a whole command-line tail did.
    EXPECT_EQ(parseCommandLine({"my", "char.glj"}).commandLine.dataFilePath, "my char.glj");
    // "--" ends option parsing, so a path that begins with "-" is accepted. Quotes are kept
    // literally, not stripped.
    EXPECT_EQ(parseCommandLine({"--", "-odd.glj"}).commandLine.dataFilePath, "-odd.glj");
    EXPECT_EQ(parseCommandLine({"\"q.glj\""}).commandLine.dataFilePath, "\"q.glj\"");
    // Only a path on the command line stops the search for the character.
    EXPECT_FALSE(parseCommandLine({}).commandLine.dataFileGiven);
    EXPECT_TRUE(parseCommandLine({"data.glj"}).commandLine.dataFileGiven);
}

TEST(CommandLine, Modes) {
    EXPECT_EQ(parseCommandLine({"--help"}).commandLine.mode, CommandLine::Mode::Help);
    // A mode option may come after the path.
    EXPECT_EQ(parseCommandLine({"x.glj", "--version"}).commandLine.mode,
              CommandLine::Mode::Version);
    const auto snapshot = parseCommandLine(
        {"--snapshot", "out.png", "--frame", "12", "--size", "480x640", "--samples", "4", "d.glj"});
    ASSERT_TRUE(snapshot.error.empty()) << snapshot.error;
    EXPECT_EQ(snapshot.commandLine.mode, CommandLine::Mode::Snapshot);
    EXPECT_EQ(snapshot.commandLine.snapshotFile, "out.png");
    EXPECT_EQ(snapshot.commandLine.frame, 12);
    EXPECT_EQ(snapshot.commandLine.width, 480);
    EXPECT_EQ(snapshot.commandLine.height, 640);
    EXPECT_EQ(snapshot.commandLine.samples, 4);
    EXPECT_EQ(snapshot.commandLine.dataFilePath, "d.glj");
    const auto mail = parseCommandLine({"--notify-mail", "111"});
    EXPECT_EQ(mail.commandLine.mode, CommandLine::Mode::NotifyMail);
    EXPECT_EQ(mail.commandLine.mailCount, 111u);
}

TEST(CommandLine, BadArgumentsSayWhatIsWrong) {
    // The cases are, in order: an unknown option, --snapshot with no file, a size without an x, a
    // negative frame, zero samples, --frame without a snapshot, and a mail count that is not a
    // number.
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"--frobnicate"},
                                               {"--snapshot"},
                                               {"--snapshot", "a.png", "--size", "12"},
                                               {"--snapshot", "a.png", "--frame", "-3"},
                                               {"--snapshot", "a.png", "--samples", "0"},
                                               {"--frame", "3"},
                                               {"--notify-mail", "many"}}) {
        EXPECT_FALSE(parseCommandLine(arguments).error.empty()) << arguments[0];
    }
}

}  // namespace
}  // namespace plimbo
