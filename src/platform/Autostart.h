// The entry that starts the program when the user logs in (the desktop's
// autostart folder), and what the start-up shortcut command needs to know
// about where the program runs from.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace plimbo::platform {

struct AutostartEntry {
    std::string executable;  // absolute path of the program
    std::vector<std::string> arguments;
    std::string workingDirectory;  // where it starts
    std::string description;       // UTF-8
};

class Autostart {
  public:
    virtual ~Autostart() = default;
    // The running program's absolute path; nothing when it cannot be found.
    virtual std::optional<std::string> executablePath() const = 0;
    // The process's current directory; nothing when it cannot be read.
    virtual std::optional<std::string> currentDirectory() const = 0;
    // Whether the current directory lies on a read-only optical disc.
    virtual bool currentDirectoryOnOpticalDisc() const = 0;
    // Whether the program's entry exists; nothing when the desktop has no
    // place for entries (no home folder).
    virtual std::optional<bool> entryExists() const = 0;
    // Writes or removes the program's entry; false on failure.
    virtual bool createEntry(const AutostartEntry& entry) = 0;
    virtual bool removeEntry() = 0;
};

}  // namespace plimbo::platform
