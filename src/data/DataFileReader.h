// Reads one data file into memory and hands it out line by line, descrambled
// when the file is stored scrambled, with a TokenCursor for the current line.
// One reader serves one load: open (or openBuffer), readLine until the end of
// the data or the marker line, then release the buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/DataFileMode.h"
#include "data/LineEnd.h"
#include "data/TokenCursor.h"

namespace plimbo {

class DataFileReader {
  public:
    // Larger files are refused with MYERRORCODE::FileTooLarge before anything
    // is allocated; positions and counts then fit 32 bits with room to spare.
    static constexpr std::size_t kMaxFileSize = std::size_t{1} << 30;

    // The six bytes that begin the end-of-data marker line in
    // ScrambledWithMarker mode. The marker line is stored unscrambled.
    static constexpr std::string_view kMarker = "FILE: ";

    DataFileReader() = default;
    DataFileReader(const DataFileReader&) = delete;
    DataFileReader& operator=(const DataFileReader&) = delete;

    // Reads the whole file at `path` into memory. Throws MYERRORCODE
    // FileNotOpened when it cannot be opened as a regular file, FileTooLarge
    // above kMaxFileSize, ReadFailed when it shrinks while being read and
    // OutOfMemory when the buffer cannot be had. On a throw the reader keeps
    // whatever it held before.
    void open(const std::string& path, DataFileMode mode);

    // As open, for bytes already in memory (copied); the path stays empty.
    void openBuffer(std::span<const char> bytes, DataFileMode mode);

    // Reads the next line into line() and says how it ended. An empty line
    // consumes only the one byte that ends it, so the LF of an empty CR LF
    // line comes back as a second empty line. A non-empty line ended by CR
    // also consumes a following LF. At the real end of the data nothing is
    // consumed and every further call returns EndOfData again; a 0xFF byte
    // is consumed like a line end, and what follows it is never meant to be
    // read (the reading loop stops there).
    LineEnd readLine();

    // The current line, NUL-terminated: the content bytes (descrambled), the
    // byte that ended the line (0x0A, 0x0D, or 0xFF for the end of the data),
    // then NUL. "" for an empty line.
    const char* lineText() const { return lineSize_ == 0 ? "" : line_.data(); }
    // Content bytes + 2 for a non-empty line, 0 for an empty one.
    std::size_t lineSize() const { return lineSize_; }
    // The content bytes of the current line, without the ending byte.
    std::string_view lineContent() const {
        return lineSize_ == 0 ? std::string_view() : std::string_view(line_.data(), lineSize_ - 2);
    }
    // Content bytes of the last non-empty line.
    std::int32_t lastLineLength() const { return lastLineLength_; }
    // The 1-based line of the file that the current line is: line ends (LF,
    // CR LF or a lone CR) before it, plus one. Counted on demand from the
    // start of the data, so it is meant for messages, not for every line; 0
    // once the data is released.
    std::int32_t lineNumber() const;
    // Whether the current line begins with kMarker.
    bool lineIsMarker() const { return lineContent().starts_with(kMarker); }

    TokenCursor& cursor() { return cursor_; }
    const TokenCursor& cursor() const { return cursor_; }

    // Set while lines are descrambled; a marker line clears it for good.
    bool scrambled() const { return scrambled_; }
    bool sectionMarkers() const { return sectionMarkers_; }
    // Number of 0x0A bytes in the whole file; only the progress uses it.
    std::int32_t lineTotal() const { return lineTotal_; }
    std::size_t size() const { return size_; }
    // Index of the next byte to read.
    std::size_t position() const { return position_; }
    // The path given to open; empty after openBuffer.
    const std::string& path() const { return path_; }

    // How many of the lines after the current one, up to the next line that
    // does not begin with a blank, begin with " v ", " vn ", " vt " or " f "
    // (any run of blanks). Read from the stored bytes without descrambling
    // whole lines, for reserving a mesh's lists before they fill; a hint
    // only (a lone-CR file or a marker line may make it count less).
    struct IndentedLines {
        std::size_t vertices = 0;
        std::size_t normals = 0;
        std::size_t textureCoordinates = 0;
        std::size_t faces = 0;
    };
    IndentedLines countIndentedLinesAhead() const;

    bool holdsData() const { return data_ != nullptr; }
    // Frees the file's bytes once the parse is done; readLine then reports
    // the end of the data.
    void releaseData();

  private:
    void adopt(std::unique_ptr<char[]> data, std::size_t size, DataFileMode mode, std::string path);

    // The index of the first `byte` at or after `from`, or size_.
    std::size_t nextByteAt(unsigned char byte, std::size_t from) const;

    std::unique_ptr<char[]> data_;
    std::size_t position_ = 0;
    std::size_t lineStart_ = 0;  // where the current line begins in data_
    std::size_t size_ = 0;
    // The next CR and the next 0xFF at or after lineStart_ (size_ if none).
    std::size_t nextCarriageReturn_ = 0;
    std::size_t nextEndOfData_ = 0;
    bool scrambled_ = false;
    bool sectionMarkers_ = false;
    std::int32_t lineTotal_ = 0;
    // Holds the current line in its first lineSize_ bytes; only ever grows,
    // so that reading a line neither allocates nor clears.
    std::vector<char> line_;
    std::size_t lineSize_ = 0;
    std::int32_t lastLineLength_ = 0;
    TokenCursor cursor_;
    std::string path_;
};

}  // namespace plimbo
