/*
 * Converts a file's bytes between text and stored form, one line at a time. convert copies the
 * input, takes each run of bytes between LF or CR bytes as a line, checks every byte with refusal
 * and then scrambles or descrambles the run in place. In marker mode it stops at the first run
 * beginning with "FILE: " and leaves that run and the rest unchanged. The first refused byte, or a
 * converted run that begins with the marker, ends the conversion with empty bytes and an error
 * naming the line and column.
 */
#include "data/DataFileScrambler.h"

#include <span>

#include "data/DataFileReader.h"
#include "data/LineScrambling.h"

namespace plimbo {
namespace {

enum class Direction { Scramble, Unscramble };

// Two uppercase hex digits after "0x"; for example, 11 gives "0x0B".
std::string describeByte(unsigned char c) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    return std::string("0x") + kHex[c >> 4] + kHex[c & 0x0F];
}

// The prefix of every error message; the caller passes 1-based line and column numbers.
std::string at(std::size_t line, std::size_t column) {
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": ";
}

// Why a content byte cannot be converted, or nullptr when it can.
const char* refusal(unsigned char c, Direction direction) {
    // Scrambling judges a byte by the stored byte it becomes, because the reader ends lines at a
    // stored LF, CR or 0xFF. Unscrambling judges the raw byte and the text byte it gives.
    if (direction == Direction::Scramble) {
        switch (storedByte(c)) {
            case 0x0A:
                return "would be stored as a line feed";
            case 0x0D:
                return "would be stored as a carriage return";
            case 0xFF:
                return "would be stored as the end-of-data byte 0xFF";
            default:
                return nullptr;
        }
    }
    if (c == 0xFF) {
        return "is read as the end of the data";
    }
    // Inside a line the reader takes them as blanks; in the text they would
    // split the line.
    switch (textByte(c)) {
        case 0x0A:
            return "stands for a line feed inside the line";
        case 0x0D:
            return "stands for a carriage return inside the line";
        default:
            return nullptr;
    }
}

ScrambleOutcome convert(std::string_view input, DataFileMode mode, Direction direction) {
    ScrambleOutcome outcome;
    outcome.bytes.assign(input.begin(), input.end());
    // Plain files need no conversion, so nothing is checked.
    if (!isScrambledMode(mode)) {
        outcome.ok = true;
        return outcome;
    }
    const bool markers = mode == DataFileMode::ScrambledWithMarker;
    const std::string_view marker = DataFileReader::kMarker;
    std::span<char> bytes(outcome.bytes);
    std::size_t lineNumber = 1;
    std::size_t start = 0;
    while (start < bytes.size()) {
        // Content runs between line-end bytes are the reader's lines.
        std::size_t end = start;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r') {
            ++end;
        }
        const std::span<char> content = bytes.subspan(start, end - start);
        const std::string_view before(content.data(), content.size());
        if (markers && before.starts_with(marker)) {
            outcome.ok = true;  // the marker line and the rest stay as they are
            return outcome;
        }
        // All bytes of the run are checked before it changes, so the reported column and byte are
        // those of the input.
        for (std::size_t i = 0; i < content.size(); ++i) {
            const auto c = static_cast<unsigned char>(content[i]);
            if (const char* why = refusal(c, direction)) {
                return {false, {}, at(lineNumber, i + 1) + "byte " + describeByte(c) + " " + why};
            }
        }
        if (direction == Direction::Scramble) {
            scrambleLine(content);
        } else {
            descrambleLine(content);
        }
        // After conversion, such a run would be taken as the plain marker line: by the reader when
        // scrambling, or on the way back when unscrambling.
        if (markers && std::string_view(content.data(), content.size()).starts_with(marker)) {
            return {false,
                    {},
                    at(lineNumber, 1) +
                        (direction == Direction::Scramble
                             ? "the stored line would begin with \"FILE: \" and end the data"
                             : "the line reads as \"FILE: \" but is not a plain marker line")};
        }
        // One line end: LF, CR or CR LF.
        if (end < bytes.size()) {
            ++end;
            if (bytes[end - 1] == '\r' && end < bytes.size() && bytes[end] == '\n') {
                ++end;
            }
            ++lineNumber;
        }
        start = end;
    }
    outcome.ok = true;
    return outcome;
}

}  // namespace

ScrambleOutcome scrambleDataFile(std::string_view text, DataFileMode mode) {
    return convert(text, mode, Direction::Scramble);
}

ScrambleOutcome unscrambleDataFile(std::string_view stored, DataFileMode mode) {
    return convert(stored, mode, Direction::Unscramble);
}

}  // namespace plimbo
