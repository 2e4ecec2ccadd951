// Where a new character window goes: the saved position, pulled back onto
// the screen so that the whole window shows (the top left corner wins when
// the window is larger than the screen).
#pragma once

#include "platform/MainWindow.h"
#include "viewer/ViewerGeometry.h"
#include "viewer/ViewerSettings.h"

namespace plimbo {

// x = min(savedX, screen width - window width), then at least 0; y alike.
WindowPosition keptOnScreen(int savedX, int savedY, const DisplayGeometry& geometry);

// The creation step: keeps the saved position (winX, winY) on the screen,
// stores the result back into the settings and moves the window there,
// raised, and kept above other windows when the "top_most" setting is on.
void placeMainWindow(ViewerSettings& settings, const DisplayGeometry& geometry,
                     platform::MainWindow& window);

}  // namespace plimbo
