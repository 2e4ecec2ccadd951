// Finds and reads a sound file named in the data file. Names are code page
// 932 bytes written for Windows, so a name that does not open as it is is
// tried again as a host path: UTF-8, with '\' as a directory separator.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plimbo {

// `name` as a host path: the code page 932 bytes converted to UTF-8 and every
// '\' turned into '/'. Trail bytes of double-byte characters that happen to
// be 0x5C stay inside their character. Names that are not valid code page
// 932 text are only given '/' separators where they are plain ASCII.
std::string hostPathFromDataName(std::string_view name);

// The regular file at `path`, whole, with no other name tried. Fails, with the
// reason in `error`, as readSoundFile does.
std::optional<std::vector<std::uint8_t>> readRegularFile(const std::string& path,
                                                         std::string& error);

// The regular file `name` (relative to the working directory), whole. When it
// cannot be opened and the name is at least 5 bytes long and ends in ".wav"
// (any case), the same name ending in ".mp3" is tried. Fails, with the reason
// in `error`, for a missing, unreadable or non-regular file or one larger
// than kMaxSoundFileBytes; never blocks on a pipe or device.
std::optional<std::vector<std::uint8_t>> readSoundFile(std::string_view name, std::string& error);

}  // namespace plimbo
