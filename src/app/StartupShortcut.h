// The start-up shortcut command: registers the program to start when the
// user logs in, with the data-file path as it was given and the current
// directory as its working directory, or removes that registration when it
// exists. Refused, with a message, when the program runs from an optical disc.
#pragma once

#include <string>

#include "platform/Autostart.h"
#include "platform/MessageBox.h"

namespace plimbo {

inline constexpr const char* kOpticalDiscMessage =
    "CD起動なので、スタートアップへのショートカットは登録できません。";
inline constexpr const char* kShortcutDescription = "Plimboへのショートカット";

enum class ShortcutToggle { Refused, Created, Removed, Failed };

// Nothing is reported on success or failure (apart from the refusal).
ShortcutToggle toggleStartupShortcut(const std::string& dataFilePath,
                                     platform::Autostart& autostart,
                                     platform::MessageBoxService& messageBox);

}  // namespace plimbo
