// The per-line scrambling of data files. Each content byte is stored one lower
// than its text value and, on lines of more than three bytes, every other byte
// of the first half trades places with its mirror in front of the last byte.
// The functions work on the content bytes only, never on the line end.
#pragma once

#include <span>

namespace plimbo {

// Stored bytes to text, in place: "fadcbe`g" becomes "abcdefgh".
void descrambleLine(std::span<char> content);

// The same from `stored` into `text`, which has room for stored.size() bytes
// and does not overlap it: the copy the reader makes of each line anyway.
void descrambleLine(std::span<const char> stored, char* text);

// Text to stored bytes, in place; the exact inverse of descrambleLine.
void scrambleLine(std::span<char> content);

// The stored value of a text byte (one lower, modulo 256) and back.
constexpr unsigned char storedByte(unsigned char text) {
    return static_cast<unsigned char>(text - 1);
}
constexpr unsigned char textByte(unsigned char stored) {
    return static_cast<unsigned char>(stored + 1);
}

}  // namespace plimbo
