// One corner word of a face line, "v", "v/t", "v//n" or "v/t/n", with
// 1-based indices as the file writes them.
#pragma once

#include <cstdint>
#include <string_view>

namespace plimbo {

class TokenCursor;

// 0-based indices; a missing or empty component gives -1. Each component is
// read like atoi, so "7x" is 7 and "x" is missing.
struct FaceCorner {
    std::int32_t vertex = -1;
    std::int32_t textureCoordinate = -1;
    std::int32_t normal = -1;
};

FaceCorner parseFaceCorner(std::string_view word);

// The next word of `cursor` read as parseFaceCorner reads it, the cursor
// moved on as TokenCursor::nextWordView moves it. Corners of digits and
// slashes only are read straight from the text, the rest as a word.
FaceCorner readFaceCorner(TokenCursor& cursor);

}  // namespace plimbo
