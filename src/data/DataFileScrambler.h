// Converts whole data files between their text and their stored (scrambled)
// form, for the plimbo-glj tool. Line ends are kept byte for byte. Text that
// the reader could not give back exactly is refused with a message naming the
// line and column instead of producing a broken file.
#pragma once

#include <string>
#include <string_view>

#include "data/DataFileMode.h"

namespace plimbo {

struct ScrambleOutcome {
    bool ok = false;
    std::string bytes;  // the converted file when ok
    std::string error;  // "line L, column C: ..." when not ok
};

// Text to stored form. Scrambled: every line is scrambled. ScrambledWithMarker:
// lines are scrambled up to the first line that begins with "FILE: ", which
// and everything after which are copied unchanged. Plain: a copy. Refuses
// text bytes 0x0B, 0x0E and 0x00 in scrambled lines (they would be stored as
// LF, CR and the end-of-data byte 0xFF) and, in marker mode, a line whose
// stored form would itself begin with "FILE: ".
ScrambleOutcome scrambleDataFile(std::string_view text, DataFileMode mode);

// Stored form to text, the inverse of scrambleDataFile. Refuses what that
// could not have written: a 0xFF byte in a scrambled line (the reader stops
// there), stored bytes 0x09 and 0x0C (their text is a line end inside the
// line) and, in marker mode, a scrambled line whose text begins with "FILE: "
// (it would be written back as a plain marker line).
ScrambleOutcome unscrambleDataFile(std::string_view stored, DataFileMode mode);

}  // namespace plimbo
