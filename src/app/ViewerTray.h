// The tray icon of the character: icon 124 with the tip "Plimbo (ぷりんぼ)"
// in the notification area, its menu (the tray menu, loaded with the icon),
// a left press opening that menu above the pointer and a left double click
// hiding or showing the character (and stopping or resuming it). Without a
// notification area the tray menu opens on Shift + right click on the
// character instead, so that every command stays within reach.
#pragma once

#include "platform/MainWindowGeometry.h"

namespace plimbo {

class PlimboViewer;

inline constexpr const char* kTrayTip = "Plimbo (ぷりんぼ)";
inline constexpr const char* kNoTrayMessage =
    "plimbo: the desktop has no notification area for the tray icon; Shift + right click on the "
    "character opens its menu\n";

// Window creation: shows the icon (when the desktop can) and loads the tray menu.
void addTrayIcon(PlimboViewer& viewer);
// Window teardown: removes the icon and destroys the tray menu.
void removeTrayIcon(PlimboViewer& viewer);
// Whether the tray menu opens from the character (no icon to open it from).
bool trayMenuOnCharacter(const PlimboViewer& viewer);

void onTrayLeftPressed(PlimboViewer& viewer, platform::ScreenPoint cursor);
void onTrayLeftDoubleClicked(PlimboViewer& viewer);

}  // namespace plimbo
