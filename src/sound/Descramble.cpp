/*
 * Builds a 14-byte key by interleaving the seed letters with position bytes, then XORs a buffer in
 * place with that key plus a counter that runs 0..15.
 */
#include "sound/Descramble.h"

#include <string_view>

namespace plimbo {

namespace {
constexpr std::string_view kSeed = "KESTRAL";
}

std::string scrambleKey() {
    std::string key;
    key.reserve(kSeed.size() * 2);
    for (std::size_t position = 0; position < kSeed.size(); ++position) {
        key.push_back(kSeed[position]);
        key.push_back(static_cast<char>(position + kScrambleKeyOffset));
    }
    return key;
}

void descramble(std::uint8_t* bytes, std::size_t length) {
    const std::string key = scrambleKey();
    std::size_t keyPosition = 0;
    unsigned counter = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const auto keyByte = static_cast<std::uint8_t>(key[keyPosition]);
        // At i = 15 the key index is 1 and the counter is 15, so the byte is XORed with 0x30 + 15
        // = 0x3F.
        bytes[i] ^= static_cast<std::uint8_t>(keyByte + counter);
        counter = (counter + 1) % 16;
        keyPosition = (keyPosition + 1) % key.size();
    }
}

}  // namespace plimbo
