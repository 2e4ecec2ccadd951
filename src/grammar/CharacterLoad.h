// The load entry that start-up and file drops call: reads one data file
// into the viewer's character model with the data-file grammar and its
// finishing pass.
#pragma once

#include <string>

namespace plimbo {

class DataFileReader;
class PlimboViewerIF;

namespace platform {
class MessageBoxService;
}

// The message table read after the data file's own (path + ".txt"). The
// original program named it relative to the working directory with a
// backslash; here it is the same file with a slash.
inline constexpr const char* kSharedMessageTable = "data/message.txt";

// Opens `path` with `reader` (a fresh one per load), reads and interprets
// every line, finishes the load and returns true; false, with the message
// on stderr and the loading flag cleared, when the file cannot be read.
// What earlier loads added to the model stays. `messageBox` reports message
// table lines for undefined actions.
bool loadCharacterData(DataFileReader& reader, const std::string& path, PlimboViewerIF& viewer,
                       platform::MessageBoxService& messageBox);

}  // namespace plimbo
