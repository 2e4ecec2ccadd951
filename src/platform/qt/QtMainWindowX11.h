// The X11 side of the character's window that Qt has no API for: the window
// class (WM_CLASS), the skip-taskbar and skip-pager states, whether a
// compositing manager runs, and the bounding and input shapes. libxcb and
// its shape extension are reached through the connection Qt already has;
// every call does nothing when the program does not run on X11.
#pragma once

#include <QRegion>
#include <QString>

#include <cstdint>

namespace plimbo::platform::qt {

class QtMainWindowX11 {
  public:
    // Which of the window's two shapes a region is for.
    enum class Shape { Bounding, Input };

    // True when Qt runs on X11 and the xcb functions could be found.
    static bool available();

    // WM_CLASS: instance and class name both `className` (Latin-1 text).
    static void setWindowClass(std::uintptr_t window, const QByteArray& className);
    // Asks the window manager to leave the window out of taskbars and pagers.
    // Takes effect when the window is mapped next.
    static void setSkipTaskbar(std::uintptr_t window);
    // Whether a compositing manager owns the selection _NET_WM_CM_S<screen>
    // of the default screen.
    static bool compositorRunning();
    // Sets the shape to `region` (nothing at all for an empty region). A
    // region with more rectangles than one request carries is replaced by
    // its bounding rectangle.
    static void setShape(std::uintptr_t window, Shape shape, const QRegion& region);
    // Back to the unshaped window rectangle.
    static void clearShape(std::uintptr_t window, Shape shape);
    // Sends what is queued to the server.
    static void flush();
};

}  // namespace plimbo::platform::qt
