// Rules every XML handler applies: lower-cased, cut element names, dropped
// one-character line-break pieces, and backslash-n as the line break of
// stored text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plimbo {

// Longest element name a handler matches or stores, in bytes.
inline constexpr std::size_t kMaxElementNameBytes = 255;

// `name` with A-Z lower-cased (other bytes, UTF-8 included, kept) and cut to
// kMaxElementNameBytes bytes.
std::string lowerCaseElementName(std::string_view name);

// True for a piece the handlers ignore: one line feed or one space. The
// parser hands every line break over as a piece of its own, so this is what
// keeps the document's line breaks out of stored text.
bool isDroppedPiece(std::string_view piece);

// Replaces, in place, each backslash followed by "n" with a space followed
// by a line feed (the length does not change). `text` is code page 932: the
// second byte of a double-byte character may be 0x5C, the backslash, and is
// skipped, so a character such as 0x95 0x5C followed by "n" stays intact.
void replaceBackslashN(std::string& text);

// True for a byte that starts a double-byte character of code page 932.
constexpr bool isCp932LeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

}  // namespace plimbo
