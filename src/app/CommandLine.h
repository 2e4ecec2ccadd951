// The program's command line: the data-file path (default "data.glj") and
// the options of the other ways to run the program.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace plimbo {

struct CommandLine {
    enum class Mode { Run, Help, Version, Snapshot, DumpFeed, NotifyMail };

    Mode mode = Mode::Run;
    // The path as given. Words that are not options are joined with single
    // blanks, as the program always took its whole command-line tail as the
    // path, so an unquoted path with a blank still names its file.
    std::string dataFilePath = "data.glj";
    bool dataFileGiven = false;  // false: the program looks for its character

    // --snapshot FILE [--frame N] [--size WxH] [--samples N] [--equipment NAME]...
    std::string snapshotFile;
    std::optional<int> frame;
    std::optional<int> width;
    std::optional<int> height;
    std::optional<int> samples;
    // --equipment NAME (repeatable): equipment items selected for the snapshot.
    std::vector<std::string> equipment;

    std::string feedAddress;      // --dump-feed ADDRESS
    std::uint32_t mailCount = 0;  // --notify-mail N
};

struct CommandLineResult {
    CommandLine commandLine;
    std::string error;  // empty when the arguments were understood
};

CommandLineResult parseCommandLine(const std::vector<std::string>& arguments);

std::string usageText(const std::string& programName);
std::string versionText();

}  // namespace plimbo
