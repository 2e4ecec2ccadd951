/*
 * Tests how DataFileReader splits bytes into lines, how it descrambles scrambled lines, how it
 * handles section markers, and how it opens files, along with the line scrambling helpers and
 * dataFileModeForPath. Most reader tests call openBuffer, then call readLine in a loop, inspecting
 * lineText, lineContent, lineSize and lineNumber after each call until EndOfData.
 * readAllByteByByte restates the line-end rules one byte at a time, and randomized runs compare
 * the reader against it in plain and scrambled mode. A fixture writes real files under a per-test
 * temporary directory for the open and failure cases.
 */
#include "data/DataFileReader.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "data/DataFileMode.h"
#include "data/DataFileScrambler.h"
#include "data/LineScrambling.h"
#include "data/MYERRORCODE.h"

namespace plimbo {
namespace {

// One readLine result: how the line ended, and the line's content followed by its ending byte, or
// an empty string when the content is empty.
struct Line {
    LineEnd end;
    std::string text;  // lineText(): content, ending byte

    bool operator==(const Line&) const = default;
};

// Lets gtest print a Line on mismatch; the line-end name is looked up by enum value, and bytes
// outside printable ASCII are shown as hex escapes.
std::ostream& operator<<(std::ostream& out, const Line& line) {
    static const char* const kEnds[] = {"LF", "CR", "EOD"};
    out << kEnds[static_cast<int>(line.end)] << " \"";
    for (const unsigned char c : line.text) {
        if (c >= 0x20 && c < 0x7F) {
            out << c;
        } else {
            out << "\\x" << std::hex << static_cast<int>(c) << std::dec;
        }
    }
    return out << '"';
}

// Every line up to and including the first end of data.
std::vector<Line> readAll(const std::string& bytes, DataFileMode mode = DataFileMode::Plain) {
    // The last element is always the EndOfData line. The text is copied from lineText as a
    // NUL-terminated string, so callers pass only data whose lines hold no 0x00.
    DataFileReader reader;
    reader.openBuffer(bytes, mode);
    std::vector<Line> lines;
    for (;;) {
        const LineEnd end = reader.readLine();
        lines.push_back({end, reader.lineText()});
        if (end == LineEnd::EndOfData) {
            return lines;
        }
    }
}

// Short names so the case tables below stay readable.
constexpr LineEnd kLF = LineEnd::LineFeed;
constexpr LineEnd kCR = LineEnd::CarriageReturn;
constexpr LineEnd kEOD = LineEnd::EndOfData;

TEST(DataFileReader, LineEndRules) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<Line> lines;
    };
    // Each case lists the expected lines in order. An empty content gives text "" whatever ended
    // it, and a line cut off by the end of data carries 0xFF as its ending byte, e.g. "cd" becomes
    // "cd\xff".
    const Case cases[] = {
        {"empty file", "", {{kEOD, ""}}},
        {"LF", "ab\ncd\n", {{kLF, "ab\n"}, {kLF, "cd\n"}, {kEOD, ""}}},
        // CR LF is one line feed, but the stored ending byte is the CR.
        {"CR LF", "ab\r\ncd\r\n", {{kLF, "ab\r"}, {kLF, "cd\r"}, {kEOD, ""}}},
        {"empty CR LF line is two empty lines",
         "ab\r\n\r\ncd\r\n",
         {{kLF, "ab\r"}, {kCR, ""}, {kLF, ""}, {kLF, "cd\r"}, {kEOD, ""}}},
        {"lone CR", "ab\rcd\r", {{kCR, "ab\r"}, {kCR, "cd\r"}, {kEOD, ""}}},
        {"LF CR after content",
         "ab\n\rcd\n",
         {{kLF, "ab\n"}, {kCR, ""}, {kLF, "cd\n"}, {kEOD, ""}}},
        {"empty LF lines", "\n\nab\n", {{kLF, ""}, {kLF, ""}, {kLF, "ab\n"}, {kEOD, ""}}},
        {"last line without line end", "ab\ncd", {{kLF, "ab\n"}, {kEOD, "cd\xff"}}},
        {"CR at the very end", "ab\r", {{kCR, "ab\r"}, {kEOD, ""}}},
        {"0xFF ends the data",
         "ab\xff"
         "cd\n",
         {{kEOD, "ab\xff"}}},
        {"0xFF after a line end",
         "ab\n\xff"
         "cd\n",
         {{kLF, "ab\n"}, {kEOD, ""}}},
        {"Shift_JIS bytes stay in the line", "\x82\xa0\x0a", {{kLF, "\x82\xa0\n"}, {kEOD, ""}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readAll(c.bytes), c.lines) << c.name;
    }
}

// lineSize is two more than the content length on a non-empty line (5 for "abc") and 0 on an empty
// one, while lastLineLength keeps the length of the last non-empty content.
TEST(DataFileReader, LineSizeAndLastLineLength) {
    DataFileReader reader;
    reader.openBuffer(std::string("abc\r\n\r\nx"), DataFileMode::Plain);
    reader.readLine();
    EXPECT_EQ(reader.lineSize(), 5u);
    EXPECT_EQ(reader.lineContent(), "abc");
    EXPECT_EQ(reader.lastLineLength(), 3);
    reader.readLine();  // empty: size 0, the last length stays
    EXPECT_EQ(reader.lineSize(), 0u);
    EXPECT_STREQ(reader.lineText(), "");
    EXPECT_EQ(reader.lastLineLength(), 3);
    reader.readLine();
    // The third readLine returns the empty LF half of the CR LF pair; the fourth delivers "x" with
    // EndOfData, so size 1 + 2 = 3.
    EXPECT_EQ(reader.readLine(), kEOD);
    EXPECT_EQ(reader.lineSize(), 3u);
    EXPECT_EQ(reader.lastLineLength(), 1);
    EXPECT_EQ(reader.position(), reader.size());
    EXPECT_EQ(reader.readLine(), kEOD) << "the end of the data stays the end";
}

// In the CR LF file, the blank line comes back as an empty CR line and then an empty LF line;
// dropping lines of size 0 leaves the same list as the LF file.
TEST(DataFileReader, CrLfAndLfFilesGiveTheSameNonEmptyLines) {
    const auto nonEmpty = [](const std::string& bytes) {
        std::vector<std::string> contents;
        DataFileReader reader;
        reader.openBuffer(bytes, DataFileMode::Plain);
        while (reader.readLine() != kEOD) {
            if (reader.lineSize() != 0) {
                contents.emplace_back(reader.lineContent());
            }
        }
        return contents;
    };
    const auto lf = nonEmpty("mesh body World\n\n  v 1 2 3\n");
    EXPECT_EQ(lf, nonEmpty("mesh body World\r\n\r\n  v 1 2 3\r\n"));
    EXPECT_EQ(lf, (std::vector<std::string>{"mesh body World", "  v 1 2 3"}));
}

// The rules of LineEndRules applied byte by byte, as a reference for the
// reader, which finds line ends with memchr and the first CR and 0xFF of the
// file in its line-feed counting pass, and copies and descrambles each line
// in one go.
std::vector<Line> readAllByteByByte(const std::string& bytes, DataFileMode mode) {
    // position is the first byte not yet consumed; each pass scans to the next LF, CR or 0xFF, or
    // to the end of the bytes.
    std::vector<Line> lines;
    std::size_t position = 0;
    for (;;) {
        std::size_t end = position;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r' &&
               bytes[end] != '\xff') {
            ++end;
        }
        std::string content = bytes.substr(position, end - position);
        if (isScrambledMode(mode)) {
            descrambleLine(std::span<char>(content));
        }
        LineEnd result = kEOD;
        // With no terminating byte found, the data ended, and the line gets 0xFF as its ending
        // byte, matching the reader's "last line without line end" case.
        char ending = '\xff';
        if (end < bytes.size()) {
            ending = bytes[end];
            position = end + 1;
            if (ending == '\n') {
                result = kLF;
            } else if (ending == '\r') {
                result = kCR;
                // A CR followed by an LF is merged into one LF ending only after non-empty
                // content; an empty line keeps its lone CR, so "\r\n\r\n" yields "ab\r", an empty
                // CR line, then an empty LF line.
                if (!content.empty() && position < bytes.size() && bytes[position] == '\n') {
                    ++position;
                    result = kLF;
                }
            }
        }
        lines.push_back({result, content.empty() ? std::string() : content + ending});
        if (result == kEOD) {
            return lines;
        }
    }
}

TEST(DataFileReader, LongFilesSplitAsByteByByte) {
    std::mt19937 random(23);
    const char kCommon[] = {' ', '0', 'a', '\t', '\x0b', '\x0c', '\x0e', '\x8a', '\0', '\xfe'};
    for (int round = 0; round < 300; ++round) {
        // Sizes around the 2040-byte blocks of the counting pass; CR and
        // 0xFF rare or absent, so that their first one lands anywhere.
        const std::size_t size = random() % 6000;
        // Every third round has odds 0, so no CR or 0xFF appears at all; otherwise each byte
        // becomes one with probability 1 in 1..4000, so the first one lands anywhere in a
        // 6000-byte file.
        const unsigned rareOdds = round % 3 == 0 ? 0 : 1 + random() % 4000;
        std::string bytes(size, '\0');
        for (char& byte : bytes) {
            const unsigned pick = random();
            if (rareOdds != 0 && pick % rareOdds == 0) {
                byte = pick % 2 == 0 ? '\r' : '\xff';
            } else if (pick % 23 == 0) {
                byte = '\n';
            } else {
                // The division by 23 decorrelates this choice from the LF test above, which used
                // the same pick.
                byte = kCommon[(pick / 23) % sizeof kCommon];
            }
        }
        for (const DataFileMode mode : {DataFileMode::Plain, DataFileMode::Scrambled}) {
            DataFileReader reader;
            reader.openBuffer(bytes, mode);
            std::vector<Line> lines;
            for (;;) {
                const LineEnd end = reader.readLine();
                const std::size_t size = reader.lineSize();
                // size - 1 keeps the content and its ending byte by explicit length, so 0x00 bytes
                // inside a line survive, which a C-string copy would cut.
                lines.push_back({end, std::string(reader.lineText(), size == 0 ? 0 : size - 1)});
                if (end == kEOD) {
                    break;
                }
            }
            ASSERT_EQ(lines, readAllByteByByte(bytes, mode))
                << "round " << round << ", size " << size << ", mode " << static_cast<int>(mode);
        }
    }
}

// The line total is counted eight bytes at a time; bytes next to a line feed
// (0x0B, 0x8A, 0x09, 0x00) must not be taken for one.
TEST(DataFileReader, LineTotalCountsExactlyTheLineFeeds) {
    // Sizes 0 to 79 cover lengths that are and are not multiples of eight, so the tail after the
    // last full group is checked too.
    std::mt19937 random(7);
    const char alphabet[] = {'\n', '\x0b', '\x09', '\x8a', '\0', 'a', '\xff', '\x0a'};
    for (std::size_t size = 0; size < 80; ++size) {
        std::string bytes(size, '\0');
        for (char& byte : bytes) {
            byte = alphabet[random() % sizeof alphabet];
        }
        DataFileReader reader;
        reader.openBuffer(bytes, DataFileMode::Plain);
        EXPECT_EQ(reader.lineTotal(), std::count(bytes.begin(), bytes.end(), '\n')) << size;
    }
}

TEST(DataFileReader, LineTotalOfLongRunsOfLineFeeds) {
    // Every byte is a line feed: exactly 2040 bytes (8 × 255, the block size named above), one
    // block plus nine, and a long run spanning many blocks.
    for (const std::size_t size :
         {std::size_t{8 * 255}, std::size_t{8 * 255 + 9}, std::size_t{50000}}) {
        DataFileReader reader;
        reader.openBuffer(std::string(size, '\n'), DataFileMode::Plain);
        EXPECT_EQ(reader.lineTotal(), static_cast<std::int32_t>(size));
    }
}

// Reading "mesh a World" leaves the reader at the next line. The count runs over space-indented
// lines, skips the blank line, and stops at the tab-indented line. Vertices come to 3: " v 1 2 3",
// "  v 4 5 6" and " v". " vtx 1" is not a texture coordinate, and " v 7 7 7" lies past the stop.
TEST(DataFileReader, CountsTheIndentedGeometryLinesAheadInBothForms) {
    const std::string text =
        "mesh a World\n"
        " v 1 2 3\n"
        "  v 4 5 6\r\n"
        "\n"
        " vn 0 0 1\n"
        " vt 0 0\n"
        " vtx 1\n"
        " f 1 2 3\n"
        " f 1//1 2//1 3//1 4//1 5//1\n"
        " v\n"
        "\tv 9 9 9\n"
        " v 7 7 7\n";
    for (const DataFileMode mode : {DataFileMode::Plain, DataFileMode::Scrambled}) {
        std::string stored = text;
        if (mode == DataFileMode::Scrambled) {
            // The scrambled case stores the same text in its scrambled form, so both forms must
            // give the same counts.
            const ScrambleOutcome outcome = scrambleDataFile(text, mode);
            ASSERT_TRUE(outcome.ok);
            stored = outcome.bytes;
        }
        DataFileReader reader;
        reader.openBuffer(stored, mode);
        reader.readLine();
        const DataFileReader::IndentedLines lines = reader.countIndentedLinesAhead();
        EXPECT_EQ(lines.vertices, 3u) << "the tab-indented line ends the block";
        EXPECT_EQ(lines.normals, 1u);
        EXPECT_EQ(lines.textureCoordinates, 1u);
        EXPECT_EQ(lines.faces, 2u);
    }
}

// lineNumber counts LF, CR LF and lone CR endings each once, so the empty line between "a" and "b"
// still takes number 2.
TEST(DataFileReader, LineNumberCountsEveryKindOfLineEnd) {
    // Lines: 1 "a", 2 "", 3 "b" (CR LF before), 4 "c" (lone CR before), 5 "d".
    DataFileReader reader;
    reader.openBuffer(std::string("a\n\nb\r\nc\rd\n"), DataFileMode::Plain);
    std::vector<std::pair<std::string, std::int32_t>> numbered;
    while (reader.readLine() != kEOD) {
        if (reader.lineSize() != 0) {
            numbered.emplace_back(reader.lineContent(), reader.lineNumber());
        }
    }
    EXPECT_EQ(numbered, (std::vector<std::pair<std::string, std::int32_t>>{
                            {"a", 1}, {"b", 3}, {"c", 4}, {"d", 5}}));
    reader.releaseData();
    // Releasing the data also resets the line count.
    EXPECT_EQ(reader.lineNumber(), 0);
}

// Cut short anywhere, a file still gives back exactly its content bytes and
// the reader never reads past the cut.
TEST(DataFileReader, EveryPrefixYieldsItsContentBytes) {
    // The file mixes CR LF, lone CR, LF CR and a final line with no ending, so every cut lands on
    // each kind of boundary.
    const std::string file = "a b\r\n\r\nccc\rdd\n\n\re\r\r\nf";
    for (std::size_t cut = 0; cut <= file.size(); ++cut) {
        const std::string prefix = file.substr(0, cut);
        std::string expected;
        for (const char c : prefix) {
            if (c != '\r' && c != '\n') {
                expected += c;
            }
        }
        DataFileReader reader;
        reader.openBuffer(prefix, DataFileMode::Plain);
        std::string joined;
        std::size_t calls = 0;
        // The call cap stops the loop if EndOfData never comes, so a reader that never ends fails
        // the comparison instead of hanging.
        for (bool more = true; more && calls <= prefix.size() + 1; ++calls) {
            more = reader.readLine() != kEOD;
            joined += reader.lineContent();
        }
        EXPECT_EQ(joined, expected) << "cut " << cut;
        EXPECT_EQ(reader.position(), prefix.size()) << "cut " << cut;
    }
}

struct ScrambleExample {
    std::string text;
    std::vector<unsigned char> stored;
};

// Each entry pairs a text with its stored form, so both directions are checked against fixed
// bytes.
const ScrambleExample kScrambleExamples[] = {
    {"abcdefgh", {0x66, 0x61, 0x64, 0x63, 0x62, 0x65, 0x60, 0x67}},
    {"abcd", {0x62, 0x61, 0x60, 0x63}},
    {"abc", {0x60, 0x61, 0x62}},  // three bytes or fewer are not swapped
    {"abcdefg", {0x65, 0x61, 0x63, 0x62, 0x64, 0x60, 0x66}},
    {"", {}},
};

TEST(LineScrambling, StoredFormOfTheExamples) {
    for (const auto& example : kScrambleExamples) {
        const std::string stored(example.stored.begin(), example.stored.end());
        std::string scrambled = example.text;
        scrambleLine(scrambled);
        EXPECT_EQ(scrambled, stored) << example.text;
        std::string text = stored;
        descrambleLine(text);
        EXPECT_EQ(text, example.text) << example.text;
    }
}

// Random bytes at every length from 0 to 69, including 0x00 and 0xFF, must come back unchanged
// after scrambling and then descrambling.
TEST(LineScrambling, DescramblingUndoesScramblingForEveryLength) {
    std::mt19937 random(7);
    for (std::size_t length = 0; length < 70; ++length) {
        std::string text(length, '\0');
        for (char& c : text) {
            c = static_cast<char>(random());
        }
        std::string copy = text;
        scrambleLine(copy);
        descrambleLine(copy);
        EXPECT_EQ(copy, text) << "length " << length;
    }
}

// Long lines are descrambled a word at a time; each length must still give
// what the byte-by-byte rule gives (swap byte k with n - 2 - k for even k
// below n / 2 on lines of more than three bytes, then every byte one higher).
TEST(LineScrambling, DescramblingMatchesTheByteRuleForEveryLength) {
    std::mt19937 random(11);
    for (std::size_t length = 0; length < 90; ++length) {
        std::string stored(length, '\0');
        for (char& c : stored) {
            c = static_cast<char>(random());
        }
        std::string expected = stored;
        // For length 8, k takes 0 and 2, swapping bytes 0↔6 and 2↔4; for length 7, k also takes 0
        // and 2, swapping 0↔5 and 2↔3. The last byte is never moved.
        if (length > 3) {
            for (std::size_t k = 0; k < length / 2; k += 2) {
                std::swap(expected[k], expected[length - 2 - k]);
            }
        }
        for (char& c : expected) {
            c = static_cast<char>(static_cast<unsigned char>(c) + 1);
        }
        descrambleLine(stored);
        EXPECT_EQ(stored, expected) << "length " << length;
    }
}

TEST(DataFileReader, ScrambledLinesAreReadAsText) {
    for (const auto& example : kScrambleExamples) {
        // An empty content would read as text "" rather than "\n", so that entry cannot match the
        // expected pair.
        if (example.text.empty()) {
            continue;
        }
        const std::string file = std::string(example.stored.begin(), example.stored.end()) + "\n";
        EXPECT_EQ(readAll(file, DataFileMode::Scrambled),
                  (std::vector<Line>{{kLF, example.text + "\n"}, {kEOD, ""}}));
    }
}

// Regression: descrambling by the NUL-terminated length left the bytes after a
// stored 0x00 (text 0x01) scrambled.
TEST(DataFileReader, StoredNulDoesNotCutDescramblingShort) {
    std::string text =
        "ab\x01"
        "cdef";
    std::string stored = text;
    scrambleLine(stored);
    // Guards the premise: the stored line must really contain a 0x00. readAll's C-string copy
    // still works because the descrambled text holds 0x01 there.
    ASSERT_NE(stored.find('\0'), std::string::npos);
    EXPECT_EQ(readAll(stored + "\n", DataFileMode::Scrambled),
              (std::vector<Line>{{kLF, text + "\n"}, {kEOD, ""}}));
}

// In ScrambledWithMarker mode, lines are descrambled until a line starting "FILE: "; that line and
// every later one are read as they are stored, including a second marker.
TEST(DataFileReader, MarkerLineEndsScramblingForGood) {
    std::string first = "time: 1 30";
    scrambleLine(first);
    const std::string file = first + "\r\nFILE: other.txt\r\nplain 1\nFILE: again\n";
    DataFileReader reader;
    reader.openBuffer(file, DataFileMode::ScrambledWithMarker);
    EXPECT_TRUE(reader.sectionMarkers());
    reader.readLine();
    EXPECT_EQ(reader.lineContent(), "time: 1 30");
    EXPECT_TRUE(reader.scrambled());
    reader.readLine();
    EXPECT_EQ(reader.lineContent(), "FILE: other.txt");
    EXPECT_TRUE(reader.lineIsMarker());
    EXPECT_FALSE(reader.scrambled());
    reader.readLine();
    EXPECT_EQ(reader.lineContent(), "plain 1");
    reader.readLine();
    EXPECT_EQ(reader.lineContent(), "FILE: again");
    EXPECT_FALSE(reader.scrambled());
}

TEST(DataFileReader, MarkerCountsOnlyInMarkerModeAndOnlyAtTheLineStart) {
    const std::string file = "FILE: x\n";
    std::string descrambled = "FILE: x";
    descrambleLine(descrambled);
    // In plain Scrambled mode, a "FILE: " line is descrambled like any other line.
    EXPECT_EQ(readAll(file, DataFileMode::Scrambled)[0].text, descrambled + "\n");
    DataFileReader reader;
    // Neither a marker preceded by a space nor "FILE:" without its space turns scrambling off.
    reader.openBuffer(std::string(" FILE: x\nFILE:x\n"), DataFileMode::ScrambledWithMarker);
    reader.readLine();
    reader.readLine();
    EXPECT_TRUE(reader.scrambled());
}

TEST(DataFileMode, ChosenByTheThirdCharacterAfterTheLastDot) {
    struct Case {
        const char* path;
        DataFileMode mode;
    };
    // 'j' as the third character after the last dot picks Scrambled and 'k' picks
    // ScrambledWithMarker; the match is case-sensitive. With no dot, the fourth character of the
    // whole path is used, and a dot in a directory name still counts as the last dot.
    const Case cases[] = {
        {"data.glj", DataFileMode::Scrambled},
        {"data.glk", DataFileMode::ScrambledWithMarker},
        {"data.txt", DataFileMode::Plain},
        {"data.glj.txt", DataFileMode::Plain},
        {"data.txt.bak", DataFileMode::ScrambledWithMarker},  // only the last "." counts
        {"dir.abj/data", DataFileMode::Scrambled},
        {"datj", DataFileMode::Scrambled},  // no ".": the fourth character
        {"abck", DataFileMode::ScrambledWithMarker},
        {"data", DataFileMode::Plain},
        {"abc", DataFileMode::Plain},
        {"a.gl", DataFileMode::Plain},  // the extension is one character short
        {".glj", DataFileMode::Scrambled},
        {"DATA.GLJ", DataFileMode::Plain},
        {"", DataFileMode::Plain},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dataFileModeForPath(c.path), c.mode) << c.path;
    }
}

class DataFileReaderFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and test name keep directories apart between concurrent runs and between
        // tests.
        directory_ = std::filesystem::path(::testing::TempDir()) /
                     ("reader-" + std::to_string(::getpid()) + "-" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(directory_);
    }
    void TearDown() override { std::filesystem::remove_all(directory_); }

    std::string write(const std::string& name, const std::string& bytes) const {
        const auto path = directory_ / name;
        // Binary mode keeps CR bytes exactly as given.
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    std::filesystem::path directory_;
};

TEST_F(DataFileReaderFiles, OpenReadsTheWholeFile) {
    const std::string path = write("data.txt", "a\nb\r\nc\n");
    DataFileReader reader;
    reader.open(path, DataFileMode::Plain);
    EXPECT_EQ(reader.size(), 7u);
    // lineTotal is the number of LF bytes: 3 here, with the CR LF counted once through its LF.
    EXPECT_EQ(reader.lineTotal(), 3);
    EXPECT_EQ(reader.path(), path);
    EXPECT_EQ(reader.readLine(), kLF);
    EXPECT_EQ(reader.lineContent(), "a");
    reader.releaseData();
    // After release, nothing is held and readLine reports EndOfData at once.
    EXPECT_FALSE(reader.holdsData());
    EXPECT_EQ(reader.readLine(), kEOD);
}

TEST_F(DataFileReaderFiles, FailedOpenThrowsAndKeepsWhatWasHeld) {
    DataFileReader reader;
    reader.openBuffer(std::string("kept\nnext\n"), DataFileMode::Plain);
    reader.readLine();
    // ftruncate makes the file one byte over kMaxFileSize without writing data, so the size check
    // is hit without using disk space.
    const auto sparse = directory_ / "huge.glj";
    {
        const int fd = ::open(sparse.c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(DataFileReader::kMaxFileSize) + 1), 0);
        ::close(fd);
    }
    struct Case {
        std::string path;
        MYERRORCODE code;
    };
    // A missing file and a directory both fail to open; the oversized file fails on its size. Each
    // is expected to throw a MYERRORCODE value.
    const Case cases[] = {
        {(directory_ / "missing.glj").string(), MYERRORCODE::FileNotOpened},
        {directory_.string(), MYERRORCODE::FileNotOpened},
        {sparse.string(), MYERRORCODE::FileTooLarge},
    };
    for (const auto& c : cases) {
        try {
            reader.open(c.path, DataFileMode::Scrambled);
            ADD_FAILURE() << c.path << " opened";
        } catch (const MYERRORCODE code) {
            EXPECT_EQ(code, c.code) << c.path;
        }
    }
    // Each failed open must leave the earlier buffer, its plain mode and its read position in
    // place, so reading continues with "next".
    EXPECT_FALSE(reader.scrambled());
    EXPECT_EQ(reader.readLine(), kLF);
    EXPECT_EQ(reader.lineContent(), "next");
}

TEST(DataFileReader, OpenBufferRefusesMoreThanTheCapBeforeTouchingIt) {
    static const char kByte = 'x';
    // Never read: the size alone is refused.
    const std::span<const char> tooLarge(&kByte, DataFileReader::kMaxFileSize + 1);
    // The span claims far more bytes than its one-byte storage, so the throw has to come from the
    // length check alone.
    DataFileReader reader;
    EXPECT_THROW(reader.openBuffer(tooLarge, DataFileMode::Plain), MYERRORCODE);
}

}  // namespace
}  // namespace plimbo
