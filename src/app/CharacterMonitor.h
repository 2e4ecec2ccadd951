// The monitor the character stands on gives the viewer its screen size: the
// display sizes that fit the screen, the balloon's side and the head-tracking
// dialog's measures follow the character from monitor to monitor, and a
// monitor unplugged or shrunk under it never leaves it out of sight.
#pragma once

namespace plimbo {

class PlimboViewer;

// Before a window build: the screen size and the display sizes of the
// monitor that the saved position lands on (placeOnMonitors).
void measureMonitorForBuild(PlimboViewer& viewer);

// After the window moved: the screen size and the display sizes (with the
// tray menu's size entries) of the monitor it stands on now. The window
// keeps its size until the user picks another.
void followCharactersMonitor(PlimboViewer& viewer);

// After monitors were added, removed or resized: moves the window back onto
// a monitor when it lost its place (the balloon follows the move), and
// measures the monitor again.
void keepCharacterOnMonitors(PlimboViewer& viewer);

}  // namespace plimbo
