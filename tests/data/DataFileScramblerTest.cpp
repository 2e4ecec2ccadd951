/*
 * Tests scrambleDataFile and unscrambleDataFile, which turn a whole text file into its stored form
 * and back, one line at a time, keeping line endings. Each returns a ScrambleOutcome, and the
 * tests here always check ok before using bytes. A refused input leaves bytes empty and gives an
 * error starting with a 1-based line and column. readerLines feeds stored bytes back through
 * DataFileReader to check that a stored file reads as its text. A randomized test checks that
 * whatever either direction accepts, the other direction reverses exactly.
 */
#include "data/DataFileScrambler.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "data/DataFileReader.h"
#include "data/LineScrambling.h"

namespace plimbo {
namespace {

// The non-empty line contents the reader delivers before the end of the data.
std::vector<std::string> readerLines(const std::string& bytes, DataFileMode mode) {
    // Unlike a stop-at-EndOfData loop, this one still collects the content delivered together with
    // EndOfData, so a last line without an ending is kept.
    DataFileReader reader;
    reader.openBuffer(bytes, mode);
    std::vector<std::string> lines;
    for (bool more = true; more;) {
        more = reader.readLine() != LineEnd::EndOfData;
        if (reader.lineSize() != 0) {
            lines.emplace_back(reader.lineContent());
        }
    }
    return lines;
}

TEST(DataFileScrambler, StoredFileReadsBackAsTheTextAndUnscramblesExactly) {
    const std::string text =
        "mesh body World\r\n\r\n  v 1.25 -3.5 0.75\n\n\r  name \x82\xa0\x82\xa2\x01\xff\r"
        "f 1/1/1 2/2/2 3/3/3\r\nlast";
    // The text mixes CR LF, lone CR, LF CR, Shift_JIS bytes, 0x01, 0xFF and an unterminated last
    // line.
    const ScrambleOutcome stored = scrambleDataFile(text, DataFileMode::Scrambled);
    ASSERT_TRUE(stored.ok) << stored.error;
    EXPECT_EQ(stored.bytes.size(), text.size());
    // Text 0xFF is stored as 0xFE, so unlike in a plain file it does not end the data.
    EXPECT_EQ(readerLines(stored.bytes, DataFileMode::Scrambled),
              (std::vector<std::string>{"mesh body World", "  v 1.25 -3.5 0.75",
                                        "  name \x82\xa0\x82\xa2\x01\xff", "f 1/1/1 2/2/2 3/3/3",
                                        "last"}));
    // Unscrambling must restore every byte, line endings included.
    const ScrambleOutcome back = unscrambleDataFile(stored.bytes, DataFileMode::Scrambled);
    ASSERT_TRUE(back.ok) << back.error;
    EXPECT_EQ(back.bytes, text);
}

TEST(DataFileScrambler, MarkerLineAndTheRestStayPlain) {
    const std::string head = "time: 1 30\r\n";
    // Bytes after the marker are copied, even ones that could not be scrambled.
    const std::string tail = "FILE: extra.txt\r\n\x0b\x0e\x00\xff anything\n";
    // Only the line before the marker is scrambled; its CR LF stays as it was.
    const ScrambleOutcome stored = scrambleDataFile(head + tail, DataFileMode::ScrambledWithMarker);
    ASSERT_TRUE(stored.ok) << stored.error;
    std::string expectedHead = "time: 1 30";
    scrambleLine(expectedHead);
    EXPECT_EQ(stored.bytes, expectedHead + "\r\n" + tail);
    const ScrambleOutcome back =
        unscrambleDataFile(stored.bytes, DataFileMode::ScrambledWithMarker);
    ASSERT_TRUE(back.ok) << back.error;
    EXPECT_EQ(back.bytes, head + tail);
    // The reader descrambles the head and then reads the tail as stored.
    EXPECT_EQ(readerLines(stored.bytes, DataFileMode::ScrambledWithMarker).front(), "time: 1 30");
}

TEST(DataFileScrambler, RefusesWhatTheReaderCouldNotGiveBack) {
    // Text whose stored form would begin with the marker.
    std::string looksLikeMarker = "FILE: abc";
    // Descrambling "FILE: abc" gives a text whose scrambled form begins with the marker, so marker
    // mode must refuse it.
    descrambleLine(looksLikeMarker);
    std::string storedMarkerText = "FILE: abc";
    scrambleLine(storedMarkerText);
    struct Case {
        const char* name;
        bool scramble;
        DataFileMode mode;
        std::string input;
        std::string where;  // expected start of the message
    };
    const Case cases[] = {
        {"text 0x0B", true, DataFileMode::Scrambled, "ok\r\nab\x0b", "line 2, column 3: byte 0x0B"},
        {"text 0x0E", true, DataFileMode::Scrambled, "ok\rok\n\x0e", "line 3, column 1: byte 0x0E"},
        {"text 0x00", true, DataFileMode::Scrambled, std::string("a\0", 2), "line 1, column 2"},
        {"before the marker", true, DataFileMode::ScrambledWithMarker,
         std::string("\0\nFILE: x\n", 10), "line 1, column 1"},
        {"stored form begins with the marker", true, DataFileMode::ScrambledWithMarker,
         "a\n" + looksLikeMarker + "\n", "line 2, column 1: the stored line"},
        {"stored 0xFF", false, DataFileMode::Scrambled, "ab\n\n\xff",
         "line 3, column 1: byte 0xFF"},
        {"stored 0x09 is a text LF", false, DataFileMode::Scrambled, "a\tb",
         "line 1, column 2: byte 0x09"},
        {"stored 0x0C is a text CR", false, DataFileMode::Scrambled, "\x0c",
         "line 1, column 1: byte 0x0C"},
        {"scrambled line reading as the marker", false, DataFileMode::ScrambledWithMarker,
         storedMarkerText + "\n", "line 1, column 1: the line reads"},
    };
    for (const auto& c : cases) {
        const ScrambleOutcome outcome =
            c.scramble ? scrambleDataFile(c.input, c.mode) : unscrambleDataFile(c.input, c.mode);
        EXPECT_FALSE(outcome.ok) << c.name;
        EXPECT_TRUE(outcome.bytes.empty()) << c.name;
        EXPECT_EQ(outcome.error.substr(0, c.where.size()), c.where)
            << c.name << ": " << outcome.error;
    }
    // Without markers the same lines are ordinary.
    EXPECT_TRUE(scrambleDataFile(looksLikeMarker, DataFileMode::Scrambled).ok);
    EXPECT_TRUE(unscrambleDataFile(storedMarkerText, DataFileMode::Scrambled).ok);
}

// Random files built from the bytes that matter: whatever either direction
// accepts, the other gives back exactly, and a stored file reads as its text.
TEST(DataFileScrambler, RoundTripsOfRandomFiles) {
    // The pieces are line endings, the marker prefix, the bytes each direction may refuse, and
    // ordinary text, so random joins often hit the edge cases.
    static const std::string kPieces[] = {"\n",   "\r",   "\r\n", "FILE: ",  "ab",
                                          "\x0b", "\x0e", "\t",   "\x0c",    std::string(1, '\0'),
                                          "\xff", "\x01", "x y",  "\x82\xa0"};
    std::mt19937 random(12345);
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string bytes;
        const int pieces = static_cast<int>(random() % 12);
        for (int i = 0; i < pieces; ++i) {
            bytes += kPieces[random() % std::size(kPieces)];
        }
        for (const DataFileMode mode :
             {DataFileMode::Scrambled, DataFileMode::ScrambledWithMarker}) {
            const ScrambleOutcome stored = scrambleDataFile(bytes, mode);
            if (stored.ok) {
                ++accepted;
                const ScrambleOutcome text = unscrambleDataFile(stored.bytes, mode);
                ASSERT_TRUE(text.ok) << text.error;
                ASSERT_EQ(text.bytes, bytes);
                // 0xFF ends a plain file's data, and a marker changes how later lines are read, so
                // only files with neither can be compared with a plain read.
                if (bytes.find('\xff') == std::string::npos &&
                    bytes.find("FILE: ") == std::string::npos) {
                    ASSERT_EQ(readerLines(stored.bytes, mode),
                              readerLines(bytes, DataFileMode::Plain));
                }
            }
            // The same random bytes are also tried as a stored file, checking the reverse
            // direction.
            const ScrambleOutcome text = unscrambleDataFile(bytes, mode);
            if (text.ok) {
                const ScrambleOutcome again = scrambleDataFile(text.bytes, mode);
                ASSERT_TRUE(again.ok) << again.error;
                ASSERT_EQ(again.bytes, bytes);
            }
        }
    }
    // Across 6000 attempts, a low acceptance count would mean the round-trip checks above rarely
    // ran.
    EXPECT_GT(accepted, 500) << "the generator should produce many acceptable files";
}

}  // namespace
}  // namespace plimbo
