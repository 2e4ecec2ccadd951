/*
 * Turns the argument list into a CommandLine in one left-to-right pass. Words that are not options
 * accumulate into the data-file path, --help and --version stop the pass at once, and every other
 * option consumes the next argument as its value. Number values go through parseNumber with an
 * inclusive range. A failing option returns at once with the error text set; after the loop, the
 * snapshot-only options are checked against the mode, and the path is stored only when one was
 * given.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cstdint>

namespace plimbo {
namespace {

// Accepts only when from_chars consumes the whole text: "12" passes, while "12a", "" and "+3"
// fail. "-5" parses but fails any range starting at 0 or 1. Values outside low..high (both
// inclusive) and overflow give nullopt.
std::optional<long long> parseNumber(const std::string& text, long long low, long long high) {
    long long value = 0;
    const auto* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    if (result.ec != std::errc() || result.ptr != end || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

CommandLineResult parseCommandLine(const std::vector<std::string>& arguments) {
    CommandLineResult result;
    CommandLine& line = result.commandLine;
    std::string path;
    bool pathGiven = false;
    bool optionsEnded = false;
    // Returns a copy of result carrying the message, so each error path ends the parse there.
    auto fail = [&](std::string message) {
        result.error = std::move(message);
        return result;
    };

    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-" and every word after "--" count as path words.
        const bool isOption = !optionsEnded && argument.size() > 1 && argument[0] == '-';
        if (!isOption) {
            // Example: the arguments "my" and "char.glj" give the path "my char.glj".
            path += (pathGiven ? " " : "") + argument;
            pathGiven = true;
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "--help" || argument == "-h") {
            line.mode = CommandLine::Mode::Help;
            return result;
        }
        if (argument == "--version") {
            line.mode = CommandLine::Mode::Version;
            return result;
        }
        // The remaining options all take one value.
        if (i + 1 >= arguments.size()) {
            return fail(argument + " needs a value");
        }
        // The value is taken whatever it looks like, so "--snapshot --frame" names the snapshot
        // file "--frame".
        const std::string& value = arguments[++i];
        if (argument == "--snapshot") {
            line.mode = CommandLine::Mode::Snapshot;
            line.snapshotFile = value;
        } else if (argument == "--frame") {
            const auto number = parseNumber(value, 0, 1'000'000);
            if (!number)
                return fail("--frame takes a frame number, not \"" + value + "\"");
            line.frame = static_cast<int>(*number);
        } else if (argument == "--size") {
            // For "640x480", cross is 3, width parses "640" and height parses "480". Without an x,
            // substr(0, npos) is the whole text and height stays empty, so the size is rejected.
            const auto cross = value.find('x');
            const auto width = parseNumber(value.substr(0, cross), 1, 16384);
            const auto height = cross == std::string::npos
                                    ? std::nullopt
                                    : parseNumber(value.substr(cross + 1), 1, 16384);
            if (!width || !height)
                return fail("--size takes WIDTHxHEIGHT, not \"" + value + "\"");
            line.width = static_cast<int>(*width);
            line.height = static_cast<int>(*height);
        } else if (argument == "--samples") {
            const auto number = parseNumber(value, 1, 64);
            if (!number)
                return fail("--samples takes a sample count from 1 to 64");
            line.samples = static_cast<int>(*number);
        } else if (argument == "--equipment") {
            line.equipment.push_back(value);
        } else if (argument == "--dump-feed") {
            // Mode options do not exclude each other; the last of --snapshot, --dump-feed and
            // --notify-mail wins.
            line.mode = CommandLine::Mode::DumpFeed;
            line.feedAddress = value;
        } else if (argument == "--notify-mail") {
            // The range is that of std::uint32_t, so the cast below cannot lose digits.
            const auto number = parseNumber(value, 0, 0xFFFFFFFFll);
            if (!number)
                return fail("--notify-mail takes a mail count");
            line.mode = CommandLine::Mode::NotifyMail;
            line.mailCount = static_cast<std::uint32_t>(*number);
        } else {
            return fail("unknown option " + argument);
        }
    }
    // These test has_value, so --frame 0 counts as given; height is not tested because --size sets
    // it together with width.
    const bool snapshotOnly = line.frame || line.width || line.samples || !line.equipment.empty();
    if (snapshotOnly && line.mode != CommandLine::Mode::Snapshot) {
        return fail("--frame, --size, --samples and --equipment go with --snapshot");
    }
    if (pathGiven) {
        line.dataFilePath = path;
        line.dataFileGiven = true;
    }
    return result;
}

std::string usageText(const std::string& programName) {
    return "Usage: " + programName +
           " [DATAFILE | FOLDER]\n"
           "Shows the character of DATAFILE (or of FOLDER/data.glj) on the desktop.\n"
           "\n"
           "  " +
           programName +
           " --snapshot FILE.png [--frame N] [--size WxH] [--samples N]\n"
           "        [--equipment ITEM]... [DATAFILE]\n"
           "        render one frame without a window and write it as a PNG with its alpha;\n"
           "        the size defaults to the data file's window size, --equipment selects an\n"
           "        item of the equipment menu as its menu command would\n"
           "  " +
           programName +
           " --dump-feed ADDRESS\n"
           "        download a feed (http or https, or a local file) and print what the character\n"
           "        would take from it\n"
           "  " +
           programName +
           " --notify-mail N\n"
           "        tell the running character that there are N mails\n"
           "  --help, --version\n"
           "\n"
           "On the character: drag with the left button to move it, with the right button to turn "
           "it,\n"
           "right-click a body part to play its action, space stops and resumes, Esc quits.\n";
}

std::string versionText() {
    return "Plimbo 0.1.0 (Plimbo 3D, 2008 Winter Version, for Linux)\n";
}

}  // namespace plimbo
