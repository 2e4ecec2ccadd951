// The passes over balloon text: turning a free text into what the balloon
// shows, and finding the page to show. All text is code page 932 bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plimbo {

// Longest run of bytes on one line before a break is forced.
inline constexpr int kBalloonColumnBudget = 128;

// The text as the balloon keeps it: the first "<br" (that case only) becomes
// a line feed, "<" and a space, so that it breaks the line while the rest of
// the tag is dropped; every tag "<...>" is dropped (an unclosed one runs to
// the end); each line feed is followed by a second one; a line feed is added
// after every 128 kept bytes, but never after a byte that may begin a
// two-byte character; trailing "\n\r\t " are removed.
std::string formatBalloonText(std::string_view text);

// Bytes of the page that starts at `pageStart`: up to and including the
// backslash of the next page mark (a backslash followed by "0"), or to the
// end of the text. 0 when `pageStart` is at or beyond the end. The text is
// walked character by character, so the second byte of a two-byte
// character (which may be a backslash) never starts a mark.
std::size_t balloonPageLength(std::string_view message, std::size_t pageStart);

}  // namespace plimbo
