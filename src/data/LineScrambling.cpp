#include "data/LineScrambling.h"

#include <bit>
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
    std::size_t k = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // Eight bytes at a time while the word at k and its mirror word end
        // at n - 2 - k do not overlap: the mirror word byte-reversed lines
        // up lane by lane with the word at k, and the even lanes trade.
        constexpr std::uint64_t kEven = 0x00FF00FF00FF00FFull;
        for (; k + 8 <= n / 2 && 2 * k + 15 <= n - 2; k += 8) {
            char* const front = content.data() + k;
            char* const back = content.data() + (n - 2 - k - 7);
            std::uint64_t a;
            std::uint64_t b;
            std::memcpy(&a, front, 8);
            std::memcpy(&b, back, 8);
            b = __builtin_bswap64(b);
            const std::uint64_t newFront = (a & ~kEven) | (b & kEven);
            const std::uint64_t newBack = __builtin_bswap64((b & ~kEven) | (a & kEven));
            std::memcpy(front, &newFront, 8);
            std::memcpy(back, &newBack, 8);
        }
    }
    for (; k < n / 2; k += 2) {
        std::swap(content[k], content[n - 2 - k]);
    }
}

// textByte on the n bytes at `stored`, written to `text`, eight at a time:
// each byte + 1 modulo 256, the carry out of bit 7 dropped instead of running
// into the next byte. `text` may be `stored` itself.
void textBytes(const char* stored, char* text, std::size_t n) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    const auto next = [](std::uint64_t word) { return ((word & kLow7) + kOnes) ^ (word & ~kLow7); };
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, stored + i, 8);
        word = next(word);
        std::memcpy(text + i, &word, 8);
    }
    const std::size_t rest = n - i;
    if constexpr (std::endian::native == std::endian::little) {
        // The last few bytes as the top lanes of the word that ends with
        // them; its lower lanes, done already, are taken from `text`.
        if (rest != 0 && n >= 8) {
            std::uint64_t from;
            std::uint64_t done;
            std::memcpy(&from, stored + n - 8, 8);
            std::memcpy(&done, text + n - 8, 8);
            const std::uint64_t fresh = ~std::uint64_t{0} << (8 * (8 - rest));
            const std::uint64_t word = (next(from) & fresh) | (done & ~fresh);
            std::memcpy(text + n - 8, &word, 8);
            return;
        }
    }
    for (; i < n; ++i) {
        text[i] = static_cast<char>(textByte(static_cast<unsigned char>(stored[i])));
    }
}

}  // namespace

// Bytes and positions are undone independently of each other, so the order
// does not matter.
void descrambleLine(std::span<char> content) {
    textBytes(content.data(), content.data(), content.size());
    swapPairs(content);
}

void descrambleLine(std::span<const char> stored, char* text) {
    textBytes(stored.data(), text, stored.size());
    swapPairs(std::span<char>(text, stored.size()));
}

void scrambleLine(std::span<char> content) {
    for (char& c : content) {
        c = static_cast<char>(storedByte(static_cast<unsigned char>(c)));
    }
    swapPairs(content);
}

}  // namespace plimbo
