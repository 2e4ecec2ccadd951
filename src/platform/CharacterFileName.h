// Finding the file a character's data names: names written on Windows use
// "\" between folders and often another letter case than the files on disk
// ("Tex\Face.TGA" for tex/face.tga). Relative names are taken from the
// working folder, which start-up sets to the data file's folder.
#pragma once

#include <string>
#include <string_view>

namespace plimbo::platform {

// The path of the existing file that `name` means: `name` itself when it
// exists; otherwise "\" is read as "/" and each path component is matched
// without regard to ASCII letter case, taking the first match in sorted
// order. When nothing matches, `name` is returned unchanged, so that the
// caller's own failure names what the data asked for. `name` is host text
// (UTF-8), where every 0x5C byte is a "\".
std::string findCharacterFile(std::string_view name);

}  // namespace plimbo::platform
