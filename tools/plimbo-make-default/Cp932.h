// UTF-8 to code page 932 (Shift_JIS with the Windows extensions), the text
// encoding of the data file, the message table and everything the viewer
// keeps internally.
#pragma once

#include <string>
#include <string_view>

namespace plimbo::makedefault {

// Throws std::runtime_error naming the text when a character has no code
// page 932 form.
std::string toCp932(std::string_view utf8);

// Checks text that the viewer scans byte by byte after conversion: a
// second byte 0x5C ("\") followed by "n" or "0" would be taken for a line
// break or a page mark, and "HH" or "MM" made of second bytes for a time
// placeholder. Throws std::runtime_error when `cp932` would be misread.
void checkScannedText(std::string_view utf8, std::string_view cp932);

}  // namespace plimbo::makedefault
