#include "data/LineScrambling.h"

#include <utility>

namespace plimbo {
namespace {

// Swaps byte k with byte n - 2 - k for k = 0, 2, 4, ... below n / 2. The pairs
// never overlap, so the permutation is its own inverse; the last byte stays.
void swapPairs(std::span<char> content) {
    const std::size_t n = content.size();
    if (n <= 3) {
        return;
    }
    for (std::size_t k = 0; k < n / 2; k += 2) {
        std::swap(content[k], content[n - 2 - k]);
    }
}

}  // namespace

void descrambleLine(std::span<char> content) {
    swapPairs(content);
    for (char& c : content) {
        c = static_cast<char>(textByte(static_cast<unsigned char>(c)));
    }
}

void scrambleLine(std::span<char> content) {
    for (char& c : content) {
        c = static_cast<char>(storedByte(static_cast<unsigned char>(c)));
    }
    swapPairs(content);
}

}  // namespace plimbo
