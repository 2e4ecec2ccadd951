// plimbo-glj: writes the stored (scrambled) form of a plain data file, or the
// plain text of a stored one. The stored file's extension chooses the mode,
// as the viewer's reader does: ".glj" scrambles every line, ".glk" scrambles
// up to a plain "FILE: " line. Nothing is written when a file is refused.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "data/DataFileMode.h"
#include "data/DataFileReader.h"
#include "data/DataFileScrambler.h"

namespace {

// Printed to stdout for --help or -h, and to stderr before exit code 2 when the arguments do not
// parse.
constexpr const char* kUsage =
    "usage: plimbo-glj encode PLAIN STORED\n"
    "       plimbo-glj decode STORED PLAIN\n"
    "\n"
    "encode writes the scrambled form of the text file PLAIN to STORED;\n"
    "decode writes the text of the scrambled file STORED to PLAIN.\n"
    "The extension of STORED chooses how its lines are stored, as the viewer\n"
    "reads them: a third extension letter 'j' (data.glj) scrambles every line,\n"
    "'k' (data.glk) scrambles the lines before the first line that begins with\n"
    "\"FILE: \" and keeps that line and the rest plain. Line ends are kept.\n"
    "Text bytes 0x00, 0x0B and 0x0E cannot be scrambled; such files are refused.\n";

// Returns the whole file as bytes, or nullopt with `error` set to one line that starts with the
// path. Existing paths that are not regular files are refused first. The size comes from seeking
// to the end, so input whose position cannot be told is refused too. Anything above
// DataFileReader::kMaxFileSize is refused before a byte is read. A short read counts as a failure.
std::optional<std::string> readWholeFile(const std::string& path, std::string& error) {
    std::error_code status;
    // With the error_code overloads, a failed status query makes exists() return false, so the
    // open below runs and reports its own error.
    if (std::filesystem::exists(path, status) && !std::filesystem::is_regular_file(path, status)) {
        error = path + ": not a regular file";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) {
        error = path + ": not a regular file";
        return std::nullopt;
    }
    if (static_cast<std::uint64_t>(size) > plimbo::DataFileReader::kMaxFileSize) {
        error = path + ": larger than the 1 GiB a data file may have";
        return std::nullopt;
    }
    in.seekg(0, std::ios::beg);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!in.read(bytes.data(), size)) {
        error = path + ": read failed";
        return std::nullopt;
    }
    return bytes;
}

// Writes beside the target and renames, so a failed write leaves no half file.
bool writeWholeFile(const std::string& path, const std::string& bytes, std::string& error) {
    // The temporary name is the target plus a fixed suffix, so it lies in the same folder. A
    // leftover from an earlier run is truncated and reused.
    const std::string temporary = path + ".plimbo-glj-tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (out && out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) &&
            out.flush()) {
            // Closed before the rename, so the stream has let go of the file before it takes the
            // target's place.
            out.close();
            std::error_code renamed;
            std::filesystem::rename(temporary, path, renamed);
            if (!renamed) {
                return true;
            }
        }
    }
    // Reached on any failed open, write, flush or rename. The temporary file is removed, and any
    // error from that removal is ignored.
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    error = path + ": cannot write";
    return false;
}

// Prints one prefixed line to stderr and returns exit code 1, the code for a refused or failed
// run; usage errors return 2 instead.
int fail(const std::string& message) {
    std::cerr << "plimbo-glj: " << message << '\n';
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        std::cout << kUsage;
        return 0;
    }
    if (argc != 4) {
        std::cerr << kUsage;
        return 2;
    }
    const std::string_view command = argv[1];
    const std::string input = argv[2];
    const std::string output = argv[3];
    const bool encode = command == "encode";
    if (!encode && command != "decode") {
        std::cerr << kUsage;
        return 2;
    }
    // The mode always comes from the stored side: for "encode notes.txt data.glk" that is
    // data.glk, and for "decode data.glj out.txt" it is data.glj.
    const std::string& stored = encode ? output : input;
    const plimbo::DataFileMode mode = plimbo::dataFileModeForPath(stored);
    // Checked before any file is read, so a plain extension fails without touching either path.
    if (!plimbo::isScrambledMode(mode)) {
        return fail(stored +
                    ": the viewer reads this file as plain text; its extension must end in "
                    "'j' or 'k' (for example .glj or .glk)");
    }

    std::string error;
    const std::optional<std::string> bytes = readWholeFile(input, error);
    if (!bytes) {
        return fail(error);
    }
    const plimbo::ScrambleOutcome outcome =
        encode ? plimbo::scrambleDataFile(*bytes, mode) : plimbo::unscrambleDataFile(*bytes, mode);
    // A refused text, such as one holding a byte the usage text lists, stops here, so the output
    // path is never created or replaced.
    if (!outcome.ok) {
        return fail(input + ": " + outcome.error + "; nothing written");
    }
    if (!writeWholeFile(output, outcome.bytes, error)) {
        return fail(error);
    }
    return 0;
}
