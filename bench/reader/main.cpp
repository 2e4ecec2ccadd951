// Measures how fast a large scrambled data file is split into lines,
// descrambled and tokenized, against a plain memchr line split of the same
// bytes in the same run. Prints lines per second, MB/s and the ratio.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <string_view>

#include "data/DataFileReader.h"
#include "data/DataFileScrambler.h"

namespace {

// Counts the "time" header line too: makeText writes that line, then kLines - 1 more.
constexpr int kLines = 1'000'000;
// Each measurement reports the fastest of this many runs.
constexpr int kRepeats = 5;

// Gives an integer from -10000 to 10000 divided by 400, so values lie in -25..25 in steps of
// 0.0025. For example, a draw of 10001 gives 1 / 400 and prints as "0.0025".
std::string number(std::mt19937& random) {
    char text[32];
    const double value = static_cast<double>(static_cast<int>(random() % 20001) - 10000) / 400.0;
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Lines shaped like a character file: mostly vertices, normals, texture
// coordinates and faces under a few section lines, some curve keys.
std::string makeText() {
    // A fixed seed makes the text the same on every run, so results compare across runs.
    std::mt19937 random(2008);
    std::string text;
    // Reserves about 26 bytes per line up front, so the string grows without repeated
    // reallocation.
    text.reserve(std::size_t{kLines} * 26);
    text += "time: 1 120\n";
    for (int i = 1; i < kLines; ++i) {
        const unsigned kind = random() % 100;
        if (i % 5000 == 1) {
            text += "mesh part" + std::to_string(i) + " World\n";
        } else if (kind < 35) {
            text += "  v " + number(random) + " " + number(random) + " " + number(random) + "\n";
        } else if (kind < 55) {
            text += "  vn " + number(random) + " " + number(random) + " " + number(random) + "\n";
        } else if (kind < 70) {
            text += "  vt " + number(random) + " " + number(random) + "\n";
        } else if (kind < 95) {
            // Face indices fall in 1..3000.
            const auto a = std::to_string(random() % 3000 + 1);
            const auto b = std::to_string(random() % 3000 + 1);
            const auto c = std::to_string(random() % 3000 + 1);
            text += "  f " + a + "/" + a + "/" + a + " " + b + "/" + b + "/" + b + " " + c + "/" +
                    c + "/" + c + "\n";
        } else {
            text += "  translateX: " + std::to_string(random() % 120 + 1) + " " + number(random) +
                    " spline\n";
        }
    }
    return text;
}

// Best of kRepeats, in seconds.
double best(const std::function<std::size_t()>& run, std::size_t& checksum) {
    // Keeps the fastest run. The checksum is left with the last run's result and is printed at the
    // end, so every timed run's result is used.
    double fastest = 1e30;
    for (int i = 0; i < kRepeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        checksum = run();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        fastest = std::min(fastest, took.count());
    }
    return fastest;
}

// Counts lines and the bytes before each line feed and returns their sum. "ab\nc" gives 2 lines
// and 3 bytes, 5 in all. A final line feed does not add an empty line, because p then reaches end
// and the loop stops.
std::size_t memchrSplit(std::string_view bytes) {
    std::size_t lines = 0;
    std::size_t contentBytes = 0;
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    while (p < end) {
        const void* found = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
        const char* lineEnd = found ? static_cast<const char*>(found) : end;
        contentBytes += static_cast<std::size_t>(lineEnd - p);
        ++lines;
        p = lineEnd + 1;
    }
    return lines + contentBytes;
}

// Opens the buffer again on every call, so the timing includes the copy and line-feed count that
// openBuffer does. Empty lines are skipped in both modes.
std::size_t readLines(plimbo::DataFileReader& reader, const std::string& stored, bool tokenize) {
    reader.openBuffer(stored, plimbo::DataFileMode::Scrambled);
    std::size_t sum = 0;
    while (reader.readLine() != plimbo::LineEnd::EndOfData) {
        if (reader.lineSize() == 0) {
            continue;
        }
        if (!tokenize) {
            sum += reader.lineSize();
            continue;
        }
        plimbo::TokenCursor& cursor = reader.cursor();
        // In tokenizing mode the sum adds the line's field count plus the length of every word, up
        // to the first empty word nextWord returns.
        sum += static_cast<std::size_t>(cursor.fieldCount(reader.lineText()));
        for (std::string word = cursor.nextWord(); !word.empty(); word = cursor.nextWord()) {
            sum += word.size();
        }
    }
    return sum;
}

// The last column is time divided by the reference: 1.00 matches the memchr split and 2.00 takes
// twice as long. Lines per second uses kLines for every row, including the openBuffer row.
void report(const char* name, double seconds, std::size_t bytes, double reference) {
    std::printf("%-38s %8.1f ms %8.2f Mlines/s %8.1f MB/s %6.2fx\n", name, seconds * 1e3,
                kLines / seconds / 1e6, static_cast<double>(bytes) / seconds / 1e6,
                seconds / reference);
}

}  // namespace

int main() {
    const std::string text = makeText();
    const plimbo::ScrambleOutcome stored =
        plimbo::scrambleDataFile(text, plimbo::DataFileMode::Scrambled);
    if (!stored.ok) {
        std::fprintf(stderr, "cannot scramble the generated text: %s\n", stored.error.c_str());
        return 1;
    }
    std::printf("%d lines, %.1f MB scrambled, best of %d runs\n", kLines,
                static_cast<double>(stored.bytes.size()) / 1e6, kRepeats);
    std::printf("%-38s %11s %17s %13s %7s\n", "", "time", "lines", "bytes", "ratio");

    std::size_t checksum = 0;
    const double reference = best([&] { return memchrSplit(stored.bytes); }, checksum);
    report("memchr line split (reference)", reference, stored.bytes.size(), reference);

    plimbo::DataFileReader reader;
    // Times only opening the buffer. The line total is the checksum.
    const double open = best(
        [&] {
            reader.openBuffer(stored.bytes, plimbo::DataFileMode::Scrambled);
            return static_cast<std::size_t>(reader.lineTotal());
        },
        checksum);
    report("openBuffer (copy, count line feeds)", open, stored.bytes.size(), reference);
    // Reuses the same reader, which readLines opens again each run.
    const double lines = best([&] { return readLines(reader, stored.bytes, false); }, checksum);
    report("open + readLine + descramble", lines, stored.bytes.size(), reference);
    const double tokens = best([&] { return readLines(reader, stored.bytes, true); }, checksum);
    report("open + readLine + descramble + tokens", tokens, stored.bytes.size(), reference);
    // Holds the last measured run's result, here the tokenizing one.
    std::printf("checksum %zu\n", checksum);
    return 0;
}
