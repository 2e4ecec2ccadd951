/*
 * Toggles the login start entry through platform::Autostart. It refuses when the current directory
 * is on an optical disc. Otherwise it removes an existing entry, or creates one that runs the
 * current executable with the data-file path as its only argument and the current directory as
 * working directory. Only the refusal shows a message; every other outcome is just the returned
 * value.
 */
#include "app/StartupShortcut.h"

namespace plimbo {

ShortcutToggle toggleStartupShortcut(const std::string& dataFilePath,
                                     platform::Autostart& autostart,
                                     platform::MessageBoxService& messageBox) {
    if (autostart.currentDirectoryOnOpticalDisc()) {
        platform::MessageBoxRequest box;
        box.text = kOpticalDiscMessage;
        box.caption = "ERROR";
        messageBox.show(box);
        return ShortcutToggle::Refused;
    }
    const std::optional<bool> exists = autostart.entryExists();
    // When the entry's existence cannot be found out, nothing is created or removed.
    if (!exists) {
        return ShortcutToggle::Failed;
    }
    if (*exists) {
        return autostart.removeEntry() ? ShortcutToggle::Removed : ShortcutToggle::Failed;
    }
    const std::optional<std::string> directory = autostart.currentDirectory();
    const std::optional<std::string> executable = autostart.executablePath();
    if (!directory || !executable) {
        return ShortcutToggle::Failed;
    }
    platform::AutostartEntry entry;
    entry.executable = *executable;
    entry.arguments = {dataFilePath};
    entry.workingDirectory = *directory;
    entry.description = kShortcutDescription;
    return autostart.createEntry(entry) ? ShortcutToggle::Created : ShortcutToggle::Failed;
}

}  // namespace plimbo
