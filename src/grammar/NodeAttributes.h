// The attribute lines of a data file: per parse state, the keywords that add
// data to the node, texture, skin cluster, action or equipment group that the
// last section opened. Keywords match the whole first word exactly; a keyword
// the state does not know, or a line that needs a current node when there is
// none, is ignored.
#pragma once

#include <cstdint>
#include <string>

#include "data/TokenCursor.h"

namespace plimbo {

struct LoadSession;

// One attribute line: its first word, the cursor standing after it, its
// field count (words plus one for the line end) and the bake range as it
// stands when the line is read.
struct AttributeLine {
    const std::string& keyword;
    TokenCursor& cursor;
    int fieldCount;
    std::int32_t startFrame;
    std::int32_t endFrame;
};

// Appends a sound file to the session's sound list and returns its position
// (the sound slot), warning once when the list outgrows the slots.
std::int32_t appendSound(LoadSession& session, const std::string& name);

// Applies the line in the session's current parse state.
void applyNodeAttribute(LoadSession& session, const AttributeLine& line);

}  // namespace plimbo
