/*
 * Keeps the viewer's screen size and display-size list tied to the monitor that holds the window.
 * Each function asks the platform for the current monitor list and finds the monitor under a
 * window rectangle with monitorOf. It then copies that monitor's size into the viewer's geometry
 * and rebuilds displaySizes from the base window size and that screen size. When no monitor holds
 * the rectangle, the previous screen size and display sizes are kept.
 */
#include "app/CharacterMonitor.h"

#include <vector>

#include "app/PlimboViewer.h"
#include "app/ViewerCommands.h"
#include "viewer/MonitorLayout.h"

namespace plimbo {
namespace {

// Only the monitor's size is taken; its position is not stored.
void takeScreenSize(PlimboViewer& viewer, const platform::Monitor& monitor) {
    viewer.geometry.screenWidth = monitor.geometry.width;
    viewer.geometry.screenHeight = monitor.geometry.height;
}

}  // namespace

void measureMonitorForBuild(PlimboViewer& viewer) {
    const std::vector<platform::Monitor> monitors = viewer.services.platform.screen.monitors();
    // The window's size on the monitor it had decides where it lands; a
    // size that fits the new monitor is worked out after.
    const PixelSize size =
        windowSizeFor(viewer.settings_.sizeFactor, viewer.baseWindowSize,
                      {viewer.geometry.screenWidth, viewer.geometry.screenHeight});
    const WindowPlacement placed = placeOnMonitors(viewer.settings_.winX, viewer.settings_.winY,
                                                   size.width, size.height, monitors);
    const platform::Monitor* home =
        monitorOf(monitors, {placed.x, placed.y, size.width, size.height});
    if (home == nullptr) {
        return;
    }
    // The screen size must be stored first, because buildDisplaySizes is handed the geometry
    // fields just written.
    takeScreenSize(viewer, *home);
    viewer.displaySizes = buildDisplaySizes(
        viewer.baseWindowSize, {viewer.geometry.screenWidth, viewer.geometry.screenHeight});
}

void followCharactersMonitor(PlimboViewer& viewer) {
    const std::vector<platform::Monitor> monitors = viewer.services.platform.screen.monitors();
    const platform::Monitor* home =
        monitorOf(monitors, {viewer.windowPosition_.x, viewer.windowPosition_.y,
                             viewer.geometry.windowWidth, viewer.geometry.windowHeight});
    // When the monitor has the size already held, displaySizes would come out the same, so nothing
    // is rebuilt and the tray menu is left alone.
    if (home == nullptr || (home->geometry.width == viewer.geometry.screenWidth &&
                            home->geometry.height == viewer.geometry.screenHeight)) {
        return;
    }
    takeScreenSize(viewer, *home);
    viewer.displaySizes = buildDisplaySizes(
        viewer.baseWindowSize, {viewer.geometry.screenWidth, viewer.geometry.screenHeight});
    // The tray's size entries are refreshed only while its menu is loaded.
    if (viewer.trayMenu.isLoaded()) {
        refreshDisplaySizeItems(viewer);
    }
}

void keepCharacterOnMonitors(PlimboViewer& viewer) {
    if (!viewer.window) {
        return;
    }
    const std::vector<platform::Monitor> monitors = viewer.services.platform.screen.monitors();
    const platform::WindowRect frame = viewer.window->frameRect();
    // placeOnMonitors gets the frame's top-left with the window size from geometry; an unchanged
    // result means the window still has its place.
    const WindowPlacement placed = placeOnMonitors(
        frame.left, frame.top, viewer.geometry.windowWidth, viewer.geometry.windowHeight, monitors);
    if (placed.x != frame.left || placed.y != frame.top) {
        viewer.window->move(placed.x, placed.y);
        return;  // the move's report measures the monitor and moves the balloon
    }
    followCharactersMonitor(viewer);
    // The monitor under the balloon may have changed size all the same.
    viewer.balloon_.reposition(viewer.windowPosition_.x, viewer.windowPosition_.y);
}

}  // namespace plimbo
