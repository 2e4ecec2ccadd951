#include "data/FaceCorner.h"

#include <limits>

#include "data/TokenCursor.h"

namespace plimbo {

namespace {

std::int32_t zeroBased(std::string_view text) {
    const std::int32_t oneBased = leadingInteger(text);
    // The lowest 32-bit value has no 0-based neighbour; it stays what it is.
    return oneBased == std::numeric_limits<std::int32_t>::min() ? oneBased : oneBased - 1;
}

// The text after the first '/', or nothing when there is none.
std::string_view afterSlash(std::string_view text) {
    const std::size_t slash = text.find('/');
    return slash == std::string_view::npos ? std::string_view() : text.substr(slash + 1);
}

}  // namespace

FaceCorner parseFaceCorner(std::string_view word) {
    FaceCorner corner;
    corner.vertex = zeroBased(word);
    const std::string_view second = afterSlash(word);
    corner.textureCoordinate = zeroBased(second);
    corner.normal = zeroBased(afterSlash(second));
    return corner;
}

}  // namespace plimbo
