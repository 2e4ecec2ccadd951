/*
 * Runs the generic read loop over a data file: each non-empty line is counted, split into a
 * keyword and its field count and handed to a DataFileInterpreter, with progress sent to the
 * viewer every kProgressInterval lines, until the end of the data or a section marker.
 * loadCharacterData wraps the loop with opening the file, the interpreter's finish and the
 * release, and turns a MYERRORCODE into a false result.
 */
#include "data/DataFileLoader.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "data/DataFileInterpreter.h"
#include "data/DataFileMode.h"
#include "data/DataFileReader.h"
#include "data/MYERRORCODE.h"
#include "platform/WindowHandle.h"
#include "viewer/PlimboViewerIF.h"

namespace plimbo {
namespace {

constexpr const char* kFileNotFoundMessage = "ファイルないよ\n";
constexpr const char* kOtherErrorMessage = "何がなにやら、とにかくエラー\n";

// Sets the viewer's percentage and, when there is a main window, shows the line count in its
// title.
void reportProgress(DataFileReader& reader, PlimboViewerIF& viewer, std::int32_t count) {
    viewer.setLoadProgress(
        loadProgressPercent(count, reader.lineTotal(), reader.position(), reader.size()));
    if (platform::WindowHandle* window = viewer.mainWindow()) {
        char title[64];
        std::snprintf(title, sizeof title, "reading... %d lines", static_cast<int>(count));
        window->setTitle(title);
    }
}

}  // namespace

std::int32_t loadProgressPercent(std::int32_t countedLines, std::int32_t lineTotal,
                                 std::size_t position, std::size_t size) {
    std::int64_t percent = 0;
    // Example: 150 of 600 lines gives 25; with no line total, byte 300 of 1200 gives 25 as well.
    if (lineTotal > 0) {
        // 64 bits: count * 100 overflows 32 bits from about 21 million lines.
        percent = std::int64_t{countedLines} * 100 / lineTotal;
    } else if (size > 0) {
        // The position is capped at the size, so a reader past the end reports 100.
        percent = static_cast<std::int64_t>(std::min(position, size) * 100 / size);
    }
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(percent, 0, 100));
}

std::int32_t readDataFileLines(DataFileReader& reader, PlimboViewerIF& viewer,
                               DataFileInterpreter& interpreter) {
    std::int32_t count = 0;
    for (;;) {
        // The line that the end of the data ends is not interpreted, so a
        // last line without a line break is ignored.
        if (reader.readLine() == LineEnd::EndOfData) {
            break;
        }
        // Empty lines are neither counted nor interpreted.
        if (reader.lineSize() == 0) {
            continue;
        }
        TokenCursor& cursor = reader.cursor();
        const int fieldCount = cursor.fieldCount(reader.lineText(), reader.lineSize() - 1);
        const std::string keyword = cursor.nextWord();
        // A marker line ends the loop before it is counted or interpreted.
        if (reader.sectionMarkers() && reader.lineIsMarker()) {
            break;
        }
        ++count;
        if (count % kProgressInterval == 0) {
            reportProgress(reader, viewer, count);
        }
        interpreter.interpretLine(reader, keyword, fieldCount);
    }
    return count;
}

bool loadCharacterData(DataFileReader& reader, const std::string& path, PlimboViewerIF& viewer,
                       DataFileInterpreter& interpreter) {
    try {
        reader.open(path, dataFileModeForPath(path));
        readDataFileLines(reader, viewer, interpreter);
        interpreter.finishLoad(reader);
        // The data is released here only on success, after finishLoad has used it.
        reader.releaseData();
        return true;
    } catch (const MYERRORCODE code) {
        viewer.setLoading(false);
        std::cerr << (code == MYERRORCODE::FileNotOpened ? kFileNotFoundMessage
                                                         : kOtherErrorMessage)
                  << std::flush;
        return false;
    }
}

}  // namespace plimbo
