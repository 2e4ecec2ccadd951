// Feeds arbitrary bytes through the data-file reader and its reading loop in
// all three storage modes, tokenizes every line the loop hands over, and
// checks that the scrambler's two directions undo each other.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "data/DataFileInterpreter.h"
#include "data/DataFileLoader.h"
#include "data/DataFileReader.h"
#include "data/DataFileScrambler.h"
#include "support/TestViewer.h"

namespace {

using plimbo::DataFileMode;
using plimbo::DataFileReader;

void check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

class TokenizingInterpreter final : public plimbo::DataFileInterpreter {
  public:
    void interpretLine(DataFileReader& reader, const std::string& keyword,
                       int fieldCount) override {
        const std::string_view content = reader.lineContent();
        check(reader.lineSize() == content.size() + 2);
        check(!content.empty());
        const char* text = reader.lineText();
        check(std::strlen(text) <= content.size() + 1);
        // An open quote or parenthesis carries a word over the line end byte.
        check(keyword.size() <= content.size() + 1);

        // Words, quotes and parentheses merged, never outnumber the fields.
        plimbo::TokenCursor& cursor = reader.cursor();
        int words = keyword.empty() ? 0 : 1;
        for (std::string word = cursor.nextWord(); !word.empty(); word = cursor.nextWord()) {
            ++words;
            check(words <= fieldCount);
        }
        check(cursor.fieldCount(text) == fieldCount);
        for (int i = 0; i < fieldCount; ++i) {
            sum += cursor.nextNumber() + cursor.nextInt();
        }
        ++lines;
    }
    void finishLoad(DataFileReader&) override {}

    int lines = 0;
    double sum = 0.0;  // keeps the conversions from being optimised away
};

void roundTrip(std::string_view bytes, DataFileMode mode) {
    const plimbo::ScrambleOutcome stored = plimbo::scrambleDataFile(bytes, mode);
    if (stored.ok) {
        const plimbo::ScrambleOutcome text = plimbo::unscrambleDataFile(stored.bytes, mode);
        check(text.ok && text.bytes == bytes);
    }
    const plimbo::ScrambleOutcome text = plimbo::unscrambleDataFile(bytes, mode);
    if (text.ok) {
        const plimbo::ScrambleOutcome again = plimbo::scrambleDataFile(text.bytes, mode);
        check(again.ok && again.bytes == bytes);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const char> bytes(reinterpret_cast<const char*>(data), size);
    for (const DataFileMode mode :
         {DataFileMode::Plain, DataFileMode::Scrambled, DataFileMode::ScrambledWithMarker}) {
        DataFileReader reader;
        reader.openBuffer(bytes, mode);
        plimbo::testing::TestViewer viewer;
        TokenizingInterpreter interpreter;
        const std::int32_t counted = plimbo::readDataFileLines(reader, viewer, interpreter);
        check(counted == interpreter.lines);
        check(interpreter.sum == interpreter.sum || interpreter.lines > 0);
        check(reader.position() <= reader.size());
        for (const std::int32_t percent : viewer.progress) {
            check(percent >= 0 && percent <= 100);
        }
        roundTrip(std::string_view(bytes.data(), bytes.size()), mode);
    }
    return 0;
}
