/*
 * Adds and removes the tray icon with the tray menu, and handles the icon's left press and double
 * click. The tray menu is loaded even when no icon could be added, so it can still be opened from
 * the character.
 */
#include "app/ViewerTray.h"

#include <cstdio>

#include "app/PlimboViewer.h"
#include "app/ViewerCommands.h"
#include "resources/ResourceIds.h"

namespace plimbo {

void addTrayIcon(PlimboViewer& viewer) {
    platform::TrayIcons* icons = viewer.services.trayIcons;
    if (icons != nullptr && icons->available()) {
        platform::TrayIconOptions options;
        options.iconResource = resources::kTrayIcon;
        options.tip = kTrayTip;
        viewer.trayIcon = icons->add(options, viewer.trayListener());
    }
    // noTrayReported stays set on the viewer, so a later call does not print the message again.
    if (!viewer.trayIcon && !viewer.noTrayReported) {
        std::fputs(kNoTrayMessage, stderr);
        viewer.noTrayReported = true;
    }
    viewer.trayMenu.loadMenu();
}

void removeTrayIcon(PlimboViewer& viewer) {
    viewer.trayIcon.reset();
    viewer.trayMenu.destroyMenu();
}

bool trayMenuOnCharacter(const PlimboViewer& viewer) {
    return !viewer.trayIcon;
}

void onTrayLeftPressed(PlimboViewer& viewer, platform::ScreenPoint cursor) {
    openTrayMenu(viewer, cursor);
}

void onTrayLeftDoubleClicked(PlimboViewer& viewer) {
    // Toggling shown also sets playing, so hiding stops the character and showing resumes it.
    // Without a window, only the flags change.
    viewer.shown = !viewer.shown;
    if (viewer.window) {
        if (viewer.shown) {
            viewer.window->show();
        } else {
            viewer.window->hide();
        }
    }
    viewer.sceneState.viewControl.playing = viewer.shown;
}

}  // namespace plimbo
