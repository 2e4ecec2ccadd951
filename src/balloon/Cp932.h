// Byte classes of code page 932 (Shift_JIS), the code page the balloon's
// text is kept in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace plimbo {

// True for the bytes that begin a two-byte character: 0x81..0x9F and
// 0xE0..0xFC. The byte is judged alone, so a trail byte in those ranges
// answers true as well.
constexpr bool isCp932LeadByte(std::uint8_t byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// True for the bytes that may follow a lead byte: 0x40..0x7E and 0x80..0xFC.
constexpr bool isCp932TrailByte(std::uint8_t byte) {
    return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

// Bytes of the character at the start of `text` (1 or 2; 1 for a lead byte
// without a trail byte). `text` must not be empty.
inline std::size_t cp932CharacterLength(std::string_view text) {
    return text.size() >= 2 && isCp932LeadByte(static_cast<std::uint8_t>(text[0])) &&
                   isCp932TrailByte(static_cast<std::uint8_t>(text[1]))
               ? 2
               : 1;
}

}  // namespace plimbo
