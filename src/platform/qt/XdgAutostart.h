// The start-up entry as an XDG autostart desktop entry,
// $XDG_CONFIG_HOME/autostart/Plimbo.desktop (~/.config/autostart without the
// variable), starting the program by its absolute path with its arguments
// in the given working directory. Every argument is quoted by the Desktop
// Entry rules, so paths with blanks, quotes or percent signs start as they
// are and cannot add arguments of their own. Also tells whether the current
// directory lies on a read-only optical disc (iso9660 or udf).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Autostart.h"

namespace plimbo::platform::qt {

inline constexpr const char* kAutostartFileName = "Plimbo.desktop";

class XdgAutostart final : public Autostart {
  public:
    // The folder the entry goes in; without one it is found from
    // XDG_CONFIG_HOME or the home folder at each use.
    explicit XdgAutostart(std::optional<std::string> folder = std::nullopt,
                          std::string mountInfoPath = "/proc/self/mountinfo")
        : folder_(std::move(folder)), mountInfoPath_(std::move(mountInfoPath)) {}

    std::optional<std::string> executablePath() const override;
    std::optional<std::string> currentDirectory() const override;
    bool currentDirectoryOnOpticalDisc() const override;
    std::optional<bool> entryExists() const override;
    bool createEntry(const AutostartEntry& entry) override;
    bool removeEntry() override;

    // Where the entry is (or would be); nothing without a home folder.
    std::optional<std::string> entryPath() const;

  private:
    std::optional<std::string> folder() const;

    std::optional<std::string> folder_;
    std::string mountInfoPath_;
};

// One Exec argument, quoted: in double quotes with ", `, $ and \ escaped
// by a backslash and % doubled.
std::string quoteExecArgument(std::string_view argument);
// A value of a string key: \, line feed, tab and carriage return escaped,
// and a leading blank kept as \s.
std::string escapeStringValue(std::string_view value);
// The whole desktop entry; nothing when a text is not UTF-8 or holds a
// control character that an entry cannot carry.
std::optional<std::string> desktopEntryText(const AutostartEntry& entry);

// Whether `directory` (absolute, without symbolic links) lies on a mount of
// an iso9660 or udf file system mounted read-only, from the text of
// /proc/self/mountinfo.
bool onOpticalDisc(std::string_view mountInfo, std::string_view directory);

}  // namespace plimbo::platform::qt
