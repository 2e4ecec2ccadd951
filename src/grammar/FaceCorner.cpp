#include "grammar/FaceCorner.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "data/TokenCursor.h"

namespace plimbo {

namespace {

// One component read like atoi from `position` on; `position` ends after
// its digits, so that the search for the next '/' starts there.
std::int32_t zeroBasedAt(std::string_view word, std::size_t& position) {
    std::size_t i = position;
    while (i < word.size() && isDataSpace(word[i])) {
        ++i;
    }
    bool negative = false;
    if (i < word.size() && (word[i] == '+' || word[i] == '-')) {
        negative = word[i] == '-';
        ++i;
    }
    // Nine digits cannot overflow; longer runs are clamped as they go.
    constexpr std::int64_t kCap = std::int64_t{1} << 31;
    std::int64_t magnitude = 0;
    const std::size_t fast = std::min(word.size(), i + 9);
    for (; i < fast && static_cast<unsigned char>(word[i] - '0') < 10; ++i) {
        magnitude = magnitude * 10 + (word[i] - '0');
    }
    for (; i < word.size() && static_cast<unsigned char>(word[i] - '0') < 10; ++i) {
        magnitude = std::min(magnitude * 10 + (word[i] - '0'), kCap);
    }
    position = i;
    // As leadingInteger: saturated at the ends of the 32-bit range; the
    // lowest value has no 0-based neighbour and stays what it is.
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value <= std::numeric_limits<std::int32_t>::min()) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(
               std::min<std::int64_t>(value, std::numeric_limits<std::int32_t>::max())) -
           1;
}

// Moves `position` past the next '/', or to the end when there is none.
// Returns whether there was one.
bool skipPastSlash(std::string_view word, std::size_t& position) {
    const std::size_t slash = word.find('/', position);
    if (slash == std::string_view::npos) {
        position = word.size();
        return false;
    }
    position = slash + 1;
    return true;
}

}  // namespace

FaceCorner parseFaceCorner(std::string_view word) {
    FaceCorner corner;
    std::size_t position = 0;
    corner.vertex = zeroBasedAt(word, position);
    if (skipPastSlash(word, position)) {
        corner.textureCoordinate = zeroBasedAt(word, position);
        if (skipPastSlash(word, position)) {
            corner.normal = zeroBasedAt(word, position);
        }
    }
    return corner;
}

FaceCorner readFaceCorner(TokenCursor& cursor) {
    const char* p = cursor.nextWordStart();
    // Up to three runs of at most nine digits, each but the last followed by
    // one '/', and then the end of the word: such a word is nothing but its
    // components, each read as zeroBasedAt reads it.
    std::int32_t components[3] = {-1, -1, -1};
    std::size_t count = 0;
    for (;;) {
        std::int32_t value = 0;
        const char* const digits = p;
        for (; static_cast<unsigned char>(*p - '0') < 10; ++p) {
            if (p - digits == 9) {
                return parseFaceCorner(cursor.nextWordView());
            }
            value = value * 10 + (*p - '0');
        }
        components[count++] = value - 1;
        if (*p != '/' || count == 3) {
            break;
        }
        ++p;
    }
    if (!cursor.endWordAt(p)) {
        return parseFaceCorner(cursor.nextWordView());
    }
    return {components[0], components[1], components[2]};
}

}  // namespace plimbo
