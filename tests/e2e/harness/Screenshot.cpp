/*
 * Parses a binary P6 PPM into width, height and packed RGB bytes, returns single pixels from it,
 * and compares colours by their largest channel difference.
 */
#include "harness/Screenshot.h"

#include <cctype>
#include <cstdlib>

namespace plimbo::e2e {
namespace {

// The next header number of a PPM, skipping white space and comments.
std::optional<long> headerNumber(const std::string& bytes, std::size_t& at) {
    // Loops because a comment can be followed by more white space or another comment.
    for (;;) {
        while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) {
            ++at;
        }
        if (at < bytes.size() && bytes[at] == '#') {
            while (at < bytes.size() && bytes[at] != '\n') {
                ++at;
            }
            continue;
        }
        break;
    }
    long value = 0;
    std::size_t digits = 0;
    // Stopping at 9 digits keeps value below one billion; a longer number still yields at least
    // 100000000 and fails the size check in fromPpm.
    while (at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at])) && digits < 9) {
        value = value * 10 + (bytes[at] - '0');
        ++at;
        ++digits;
    }
    if (digits == 0) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<Screenshot> Screenshot::fromPpm(const std::string& bytes) {
    if (bytes.size() < 2 || bytes[0] != 'P' || bytes[1] != '6') {
        return std::nullopt;
    }
    std::size_t at = 2;
    const auto width = headerNumber(bytes, at);
    const auto height = headerNumber(bytes, at);
    const auto maximum = headerNumber(bytes, at);
    // Only 8-bit samples and at most 32768 per side are accepted, so width * height * 3 fits the
    // int and size_t used later; at must still point at the separator byte.
    if (!width || !height || !maximum || *maximum != 255 || *width < 1 || *height < 1 ||
        *width > 32768 || *height > 32768 || at >= bytes.size()) {
        return std::nullopt;
    }
    ++at;  // the one white-space byte before the pixels
    const auto size = static_cast<std::size_t>(*width) * static_cast<std::size_t>(*height) * 3;
    // Subtracting first avoids overflow, since at is known to be within bytes; bytes after the
    // pixels are ignored.
    if (bytes.size() - at < size) {
        return std::nullopt;
    }
    Screenshot shot;
    shot.width_ = static_cast<int>(*width);
    shot.height_ = static_cast<int>(*height);
    shot.rgb_.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                     bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
    return shot;
}

Rgb Screenshot::at(int x, int y) const {
    if (!contains(x, y)) {
        return Rgb{};
    }
    // Rows are width_ pixels of 3 bytes each: pixel (2, 1) in a 4-wide picture starts at (1 * 4 +
    // 2) * 3 = 18.
    const std::size_t offset = (static_cast<std::size_t>(y) * width_ + x) * 3;
    return Rgb{rgb_[offset], rgb_[offset + 1], rgb_[offset + 2]};
}

int channelDistance(Rgb a, Rgb b) {
    const int dr = std::abs(a.r - b.r);
    const int dg = std::abs(a.g - b.g);
    const int db = std::abs(a.b - b.b);
    // The largest of the three differences: (10, 5, 3) against (0, 0, 0) gives 10.
    return dr > dg ? (dr > db ? dr : db) : (dg > db ? dg : db);
}

}  // namespace plimbo::e2e
