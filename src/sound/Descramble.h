// The XOR scrambling of the sample bytes of sound files whose name ends in
// "z". Applying it twice gives the original bytes back, so the same routine
// scrambles a file for a character author and descrambles it at load time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace plimbo {

// Each letter of the seed "KESTRAL" followed by the byte (its position 0..6
// + kScrambleKeyOffset): "K0E1S2T3R4A5L6". The offset keeps every key byte
// printable and non-zero, so the key is always the full 14 bytes long.
constexpr std::uint8_t kScrambleKeyOffset = 0x30;

std::string scrambleKey();

// XORs bytes[i] with (key[i % 14] + i % 16) mod 256, in place.
void descramble(std::uint8_t* bytes, std::size_t length);

}  // namespace plimbo
