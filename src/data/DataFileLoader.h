// The load entry of a data file and its reading loop: reads the lines of a
// DataFileReader, reports progress to the viewer every 1000 lines and hands
// each line to a DataFileInterpreter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace plimbo {

class DataFileInterpreter;
class DataFileReader;
class PlimboViewerIF;

// Lines between two progress reports.
inline constexpr std::int32_t kProgressInterval = 1000;

// The percentage shown after `countedLines` non-empty lines: countedLines *
// 100 / lineTotal, at most 100 (lone-CR line ends are counted as lines but
// not in lineTotal). A file without any line feed has no line total; its
// progress is then the share of bytes read, position * 100 / size.
std::int32_t loadProgressPercent(std::int32_t countedLines, std::int32_t lineTotal,
                                 std::size_t position, std::size_t size);

// Reads lines until the end of the data or, in marker mode, a line that
// begins with "FILE: " (neither is interpreted). Empty lines are skipped;
// every other line is counted and handed to `interpreter`. Every 1000th
// counted line sets the viewer's load progress and, when the viewer has a
// main window, its title to "reading... <count> lines". Returns the number of
// lines counted. MYERRORCODE from the interpreter passes through.
std::int32_t readDataFileLines(DataFileReader& reader, PlimboViewerIF& viewer,
                               DataFileInterpreter& interpreter);

// Opens `path` in the mode its extension chooses, reads all its lines and
// calls interpreter.finishLoad, then releases the file's bytes; true on
// success. On a MYERRORCODE (from the reader or the interpreter) clears the
// viewer's loading flag, writes "ファイルないよ\n" (file not opened) or
// "何がなにやら、とにかくエラー\n" (anything else) to the standard error stream
// and returns false. Other exceptions pass through.
bool loadCharacterData(DataFileReader& reader, const std::string& path, PlimboViewerIF& viewer,
                       DataFileInterpreter& interpreter);

}  // namespace plimbo
