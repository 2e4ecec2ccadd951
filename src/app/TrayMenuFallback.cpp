/*
 * Adds one behaviour to mouse presses after forwarding them to the wrapped listener. A single
 * right click whose key state is exactly right button plus Shift opens the tray menu when
 * trayMenuOnCharacter allows it.
 */
#include "app/TrayMenuFallback.h"

#include "app/PlimboViewer.h"
#include "app/ViewerCommands.h"
#include "app/ViewerTray.h"

namespace plimbo {

void TrayMenuFallback::mousePressed(platform::MouseButton button, platform::ClickKind kind,
                                    const platform::MouseEvent& event) {
    events_.mousePressed(button, kind, event);
    const bool shiftRightClick = button == platform::MouseButton::Right &&
                                 kind == platform::ClickKind::Single &&
                                 event.keyState == (platform::kMkRButton | platform::kMkShift);
    if (shiftRightClick && trayMenuOnCharacter(viewer_)) {
        // The press captured the mouse for a turn; the menu takes over now.
        if (viewer_.window) {
            viewer_.window->releaseMouse();
        }
        openTrayMenu(viewer_, event.screen);
    }
}

}  // namespace plimbo
