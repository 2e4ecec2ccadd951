/*
 * Tests the data-file reading loop, the progress percentage it reports, and loading a character
 * data file from disk. A recording interpreter stands in for the real one, captures each line it
 * is handed along with the reader's cursor and line text, and can throw on a chosen line. Buffers
 * are built with scrambleDataFile, so the loop sees bytes in the format it decodes. The disk tests
 * write files into a per-test temporary directory and capture stderr to check the error text.
 */
#include "data/DataFileLoader.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/DataFileInterpreter.h"
#include "data/DataFileReader.h"
#include "data/DataFileScrambler.h"
#include "data/MYERRORCODE.h"
#include "support/TestViewer.h"

namespace plimbo {
namespace {

// One handed-over line: the keyword and field count as passed in, plus the reader's state at that
// moment.
struct Interpreted {
    std::string keyword;
    int fieldCount;
    std::string rest;  // what the cursor had left after the keyword
    std::string line;  // the whole line text

    bool operator==(const Interpreted&) const = default;
};

// Prints only the keyword and field count to keep failure messages short; the text fields still
// take part in ==.
std::ostream& operator<<(std::ostream& out, const Interpreted& line) {
    return out << '{' << line.keyword << ", " << line.fieldCount << '}';
}

class RecordingInterpreter final : public DataFileInterpreter {
  public:
    void interpretLine(DataFileReader& reader, const std::string& keyword,
                       int fieldCount) override {
        lines.push_back({keyword, fieldCount, reader.cursor().position(), reader.lineText()});
        // Throwing after recording means the failing line is counted in lines.
        if (failAt != 0 && static_cast<int>(lines.size()) == failAt) {
            throw MYERRORCODE::ReadFailed;
        }
    }
    void finishLoad(DataFileReader& reader) override {
        ++finished;
        // Captures whether the reader still held its buffer when the finishing pass ran.
        heldDataAtFinish = reader.holdsData();
    }

    std::vector<Interpreted> lines;
    int finished = 0;
    bool heldDataAtFinish = false;
    int failAt = 0;  // 1-based line that throws; 0 never
};

std::vector<std::string> keywords(const RecordingInterpreter& interpreter) {
    std::vector<std::string> result;
    for (const auto& line : interpreter.lines) {
        result.push_back(line.keyword);
    }
    return result;
}

// Reads the bytes through a fresh reader and the loop, then returns the recording interpreter by
// value.
RecordingInterpreter readBuffer(const std::string& bytes, DataFileMode mode,
                                testing::TestViewer& viewer) {
    DataFileReader reader;
    reader.openBuffer(bytes, mode);
    RecordingInterpreter interpreter;
    readDataFileLines(reader, viewer, interpreter);
    return interpreter;
}

// Fails the current test when scrambling fails, but still returns whatever bytes came back.
std::string scrambled(const std::string& text, DataFileMode mode = DataFileMode::Scrambled) {
    const ScrambleOutcome outcome = scrambleDataFile(text, mode);
    EXPECT_TRUE(outcome.ok) << outcome.error;
    return outcome.bytes;
}

TEST(ReadingLoop, HandsOverNonEmptyLinesWithCursorAfterTheKeyword) {
    testing::TestViewer viewer;
    // Empty lines, including one holding only a CR, are skipped.
    const auto interpreter = readBuffer(scrambled("mesh body World\r\n\r\n  v 1 2 3\r\n\n"),
                                        DataFileMode::Scrambled, viewer);
    // The CR stays in both texts, the leading spaces stay only in the line text, and the expected
    // field counts are one more than the words on each line: 3 words give 4, 4 give 5.
    EXPECT_EQ(interpreter.lines, (std::vector<Interpreted>{
                                     {"mesh", 4, "body World\r", "mesh body World\r"},
                                     {"v", 5, "1 2 3\r", "  v 1 2 3\r"},
                                 }));
    // Two lines are far below the thousand-line progress step.
    EXPECT_TRUE(viewer.progress.empty());
}

TEST(ReadingLoop, StopsAtTheEndOfTheData) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> keywords;
    };
    // A line is handed over only when a line end closes it. An unterminated last line is dropped,
    // a 0xFF byte ends the data even in mid-line so "b" is lost, and a lone CR ends a line like
    // LF.
    const Case cases[] = {
        {"last line without line end", "a 1\nb 2\nc 3", {"a", "b"}},
        {"0xFF byte",
         "a 1\n\xff"
         "b 2\nc 3\n",
         {"a"}},
        {"0xFF inside a line", "a 1\nb \xff 2\nc 3\n", {"a"}},
        {"lone CR lines", "a\rb\rc", {"a", "b"}},
        {"nothing", "", {}},
    };
    for (const auto& c : cases) {
        testing::TestViewer viewer;
        EXPECT_EQ(keywords(readBuffer(c.bytes, DataFileMode::Plain, viewer)), c.keywords) << c.name;
    }
}

TEST(ReadingLoop, MarkerLineEndsTheDataInMarkerModeOnly) {
    const std::string text = "a 1\nb 2\nFILE: rest.txt\nc 3\n";
    testing::TestViewer viewer;
    // The FILE: marker ends the data only in marker mode; in plain scrambled mode it is an
    // ordinary keyword line.
    EXPECT_EQ(keywords(readBuffer(scrambled(text, DataFileMode::ScrambledWithMarker),
                                  DataFileMode::ScrambledWithMarker, viewer)),
              (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(keywords(readBuffer(scrambled(text), DataFileMode::Scrambled, viewer)),
              (std::vector<std::string>{"a", "b", "FILE:", "c"}));
}

TEST(ReadingLoop, ReportsProgressEveryThousandCountedLines) {
    // 2500 lines, every other one followed by an empty line: only the
    // non-empty lines are counted, but lineTotal counts every line feed.
    std::string file;
    // 2500 counted lines plus 1250 empty ones give 3750 line feeds.
    for (int i = 0; i < 2500; ++i) {
        file += i % 2 == 0 ? "v 1 2 3\n\n" : "v 1 2 3\n";
    }
    testing::TestWindow window;
    testing::TestViewer viewer;
    viewer.window = &window;
    const auto interpreter = readBuffer(file, DataFileMode::Plain, viewer);
    EXPECT_EQ(interpreter.lines.size(), 2500u);
    EXPECT_EQ(viewer.progress, (std::vector<std::int32_t>{1000 * 100 / 3750, 2000 * 100 / 3750}));
    // The window passed in gets a title at each progress step.
    EXPECT_EQ(window.titles,
              (std::vector<std::string>{"reading... 1000 lines", "reading... 2000 lines"}));

    testing::TestViewer windowless;  // at start-up there is no main window yet
    readBuffer(file, DataFileMode::Plain, windowless);
    // Progress is still reported without a window; only the title is skipped.
    EXPECT_EQ(windowless.progress, viewer.progress);
}

TEST(ReadingLoop, ProgressWithoutLineFeedsFollowsTheBytesRead) {
    std::string loneCr;
    for (int i = 0; i < 2000; ++i) {
        // 2000 lines of "x\r" make 4000 bytes with no line feed at all.
        loneCr += "x\r";
    }
    testing::TestViewer viewer;
    readBuffer(loneCr, DataFileMode::Plain, viewer);
    EXPECT_EQ(viewer.progress, (std::vector<std::int32_t>{50, 100}));

    testing::TestViewer mixed;  // one line feed, many lone CRs: never above 100
    readBuffer("a\n" + loneCr, DataFileMode::Plain, mixed);
    // One line feed makes the line total 1, and the percent is capped at 100 instead of 1000 * 100
    // / 1.
    EXPECT_EQ(mixed.progress, (std::vector<std::int32_t>{100, 100}));
}

TEST(LoadProgressPercent, Cases) {
    struct Case {
        std::int32_t count;
        std::int32_t lineTotal;
        std::size_t position;
        std::size_t size;
        std::int32_t percent;
    };
    // A count at or above the line total gives 100; a zero line total switches to position over
    // size, 250 of 1000 giving 25, and a zero size gives 0.
    const Case cases[] = {
        {1000, 3000, 0, 0, 33},
        {3000, 3000, 0, 0, 100},
        {1000, 999, 0, 0, 100},
        // count * 100 is beyond 32 bits here
        {30'000'000, 60'000'000, 0, 0, 50},
        {1000, 0, 250, 1000, 25},
        {1000, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(loadProgressPercent(c.count, c.lineTotal, c.position, c.size), c.percent)
            << c.count << "/" << c.lineTotal;
    }
}

class LoadCharacterData : public ::testing::Test {
  protected:
    void SetUp() override {
        // The pid and the test name keep the directories of parallel or repeated runs apart;
        // TearDown removes each one with all it holds.
        directory_ = std::filesystem::path(::testing::TempDir()) /
                     ("loader-" + std::to_string(::getpid()) + "-" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(directory_);
    }
    void TearDown() override { std::filesystem::remove_all(directory_); }

    std::string write(const std::string& name, const std::string& bytes) const {
        const auto path = directory_ / name;
        // Binary mode writes the scrambled bytes unchanged.
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    bool load(const std::string& path, std::string& errors) {
        ::testing::internal::CaptureStderr();
        const bool result = loadCharacterData(reader, path, viewer, interpreter);
        errors = ::testing::internal::GetCapturedStderr();
        return result;
    }

    std::filesystem::path directory_;
    DataFileReader reader;
    testing::TestViewer viewer;
    RecordingInterpreter interpreter;
};

TEST_F(LoadCharacterData, ReadsTheFileInTheModeOfItsExtension) {
    // The .glk extension selects marker mode, so only "time:", which comes before FILE:, reaches
    // the interpreter.
    const std::string text = "time: 1 30\nFILE: x\nmesh a World\n";
    const std::string path = write("data.glk", scrambled(text, DataFileMode::ScrambledWithMarker));
    std::string errors;
    EXPECT_TRUE(load(path, errors));
    EXPECT_EQ(errors, "");
    EXPECT_EQ(keywords(interpreter), (std::vector<std::string>{"time:"}));
    EXPECT_EQ(interpreter.finished, 1);
    // The finishing pass runs exactly once and still sees the data held.
    EXPECT_TRUE(interpreter.heldDataAtFinish);
    EXPECT_FALSE(reader.holdsData()) << "released after a successful parse";
    EXPECT_TRUE(viewer.loading) << "clearing it is the finishing pass's job";
}

TEST_F(LoadCharacterData, MissingFileReportsAndReturnsFalse) {
    std::string errors;
    // A missing file gives the missing-file message, clears loading and never reaches the
    // interpreter.
    EXPECT_FALSE(load((directory_ / "data.glj").string(), errors));
    EXPECT_EQ(errors, "ファイルないよ\n");
    EXPECT_FALSE(viewer.loading);
    EXPECT_TRUE(interpreter.lines.empty());
    EXPECT_EQ(interpreter.finished, 0);
}

TEST_F(LoadCharacterData, OtherErrorsGetTheGeneralMessage) {
    interpreter.failAt = 2;
    std::string errors;
    EXPECT_FALSE(load(write("data.txt", "a\nb\nc\n"), errors));
    EXPECT_EQ(errors, "何がなにやら、とにかくエラー\n");
    EXPECT_FALSE(viewer.loading);
    EXPECT_EQ(interpreter.lines.size(), 2u);
    EXPECT_EQ(interpreter.finished, 0);
    EXPECT_TRUE(reader.holdsData()) << "a failed parse keeps its buffer until the reader goes";
}

}  // namespace
}  // namespace plimbo
