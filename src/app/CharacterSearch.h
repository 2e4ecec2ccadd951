// Which data file the program starts: the one named on the command line (a
// folder names its data.glj), else data.glj in the working folder, else the
// installed default character, found the way desktop programs find their
// data (the XDG base directories).
#pragma once

#include <string>
#include <vector>

namespace plimbo {

// Where the default character may lie. Empty fields are unset.
struct CharacterPlaces {
    std::string dataHome;      // $XDG_DATA_HOME
    std::string dataDirs;      // $XDG_DATA_DIRS, colon-separated
    std::string home;          // $HOME, for the default of $XDG_DATA_HOME
    std::string sourceAssets;  // the source tree's assets/, only when run from the build tree
};

// The folders that may hold the default character, in the order they are
// tried: $XDG_DATA_HOME/plimbo/default (default ~/.local/share), each of
// $XDG_DATA_DIRS/plimbo/default (default /usr/local/share:/usr/share), then
// the source tree's assets/default. Relative entries are ignored, as the
// base-directory rules ask.
std::vector<std::string> defaultCharacterFolders(const CharacterPlaces& places);

// The data file to load. `given` is the path of the command line, empty when
// none was given. A given folder stands for its data.glj; a given file is
// taken as it is. Without a path, data.glj in the working folder wins, then
// the first of `folders` that holds a data.glj; when none does, the result
// is "data.glj", whose load then fails with the usual message.
std::string chooseDataFile(const std::string& given, const std::vector<std::string>& folders);

// The --help lines that say where the default character is looked for.
std::string characterSearchText(const std::vector<std::string>& folders);

}  // namespace plimbo
