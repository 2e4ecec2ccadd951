// Conversion between the code pages XML arrives in and the code page 932
// (Shift_JIS) bytes the system keeps its text in. Invalid or unmappable input
// is replaced one piece at a time, so every input gives a definite result.
#pragma once

#include <string>
#include <string_view>

namespace plimbo {

// Code pages as the parse records them from a document's declaration.
inline constexpr int kCodePageSystem = 0;  // no declaration: the system's text code page
inline constexpr int kCodePageShiftJis = 932;
inline constexpr int kCodePageEucJp = 51932;
inline constexpr int kCodePageUnknown = -1;

// UTF-8 to code page 932. A character code page 932 cannot hold becomes '?',
// as does every byte that does not begin a valid UTF-8 sequence (a
// truncated sequence at the end included); conversion then goes on with the
// next byte. The output is never longer than the input.
std::string utf8ToCp932(std::string_view utf8);

// What stands in, in code page 932 text, for a character it cannot hold:
// the geta mark U+3013, visible where a '?' might pass for punctuation.
inline constexpr std::string_view kCp932StandIn = "\x81\xAC";

// UTF-8 text out of an XML document to code page 932, as the handlers store
// it: like utf8ToCp932, except that a well-formed character code page 932
// cannot hold becomes kCp932StandIn. Broken bytes still become '?'.
std::string xmlTextToCp932(std::string_view utf8);

// `bytes` in the encoding iconv knows by `encodingName` (windows-1251,
// KOI8-R, Big5, GB18030, ...) to UTF-8; bytes that are no character of it
// become U+FFFD one at a time. Empty when iconv does not know the name.
std::string encodingToUtf8(std::string_view encodingName, std::string_view bytes);

// True when `bytes` starts as a UTF-16 document: with a byte-order mark, or
// with "<?" in either byte order, as the declaration of a UTF-16 document
// without a mark must. Such a document holds NUL bytes everywhere, so it is
// read whole rather than as text.
bool looksLikeUtf16Document(std::string_view bytes);

// `codePage` (kCodePageShiftJis, kCodePageEucJp or kCodePageSystem) to UTF-8.
// Each byte that does not begin a valid character of the source code page
// becomes U+FFFD and conversion goes on with the next byte, so an ASCII byte
// after a broken lead byte survives as itself. kCodePageUnknown and any other
// value give the empty string. The output is at most three times as long as
// the input.
std::string codePageToUtf8(int codePage, std::string_view bytes);

// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool isValidUtf8(std::string_view bytes);

// Length of the well-formed UTF-8 sequence at the start of `bytes`, 0 when
// there is none.
std::size_t utf8SequenceLength(std::string_view bytes);

}  // namespace plimbo
