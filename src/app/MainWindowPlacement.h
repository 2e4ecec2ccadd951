// Where a new character window goes: the saved position, kept on the monitor
// that holds it and pulled inside that monitor so that the whole window
// shows (the top left corner wins when the window is larger); a position on
// no monitor goes onto the primary one.
#pragma once

#include <span>

#include "platform/MainWindow.h"
#include "platform/Screen.h"
#include "viewer/MonitorLayout.h"
#include "viewer/ViewerGeometry.h"
#include "viewer/ViewerSettings.h"

namespace plimbo {

// One screen of the geometry's size at the origin:
// x = min(savedX, screen width - window width), then at least 0; y alike.
WindowPosition keptOnScreen(int savedX, int savedY, const DisplayGeometry& geometry);

// The creation step: keeps the saved position (winX, winY) on its monitor
// (placeOnMonitors with the geometry's window size), stores the result back
// into the settings and moves the window there, raised, and kept above other
// windows when the "top_most" setting is on. A saved position far off every
// screen says so in one line on the error stream; the settings file itself
// is left as it is until the user saves.
WindowPlacement placeMainWindow(ViewerSettings& settings, const DisplayGeometry& geometry,
                                std::span<const platform::Monitor> monitors,
                                platform::MainWindow& window);

// The same on one screen of the geometry's screen size at the origin.
void placeMainWindow(ViewerSettings& settings, const DisplayGeometry& geometry,
                     platform::MainWindow& window);

}  // namespace plimbo
