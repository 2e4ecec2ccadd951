#include "data/LineScrambling.h"

#include <cstdint>
#include <cstring>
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
    // textByte on eight bytes at a time: each byte + 1 modulo 256, the carry
    // out of bit 7 dropped instead of running into the next byte.
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    std::size_t i = 0;
    for (; i + 8 <= content.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, content.data() + i, 8);
        word = ((word & kLow7) + kOnes) ^ (word & ~kLow7);
        std::memcpy(content.data() + i, &word, 8);
    }
    for (; i < content.size(); ++i) {
        content[i] = static_cast<char>(textByte(static_cast<unsigned char>(content[i])));
    }
}

void scrambleLine(std::span<char> content) {
    for (char& c : content) {
        c = static_cast<char>(storedByte(static_cast<unsigned char>(c)));
    }
    swapPairs(content);
}

}  // namespace plimbo
