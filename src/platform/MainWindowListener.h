// What the character's window reports to the object that handles its events.
// Every call comes on the user-interface thread from inside event dispatch,
// in the order the events happened; a handler may call back into the window
// (capture, move, present) before it returns.
#pragma once

#include <string>
#include <vector>

#include "platform/MainWindowInput.h"

namespace plimbo::platform {

class MainWindowListener {
  public:
    virtual ~MainWindowListener() = default;

    // A button went down over the window. A left press may turn into a
    // window move: the handler then calls MainWindow::beginMove() before it
    // returns, and no further mouse events of that drag are reported.
    virtual void mousePressed(MouseButton button, ClickKind kind, const MouseEvent& event) = 0;
    virtual void mouseReleased(MouseButton button, const MouseEvent& event) = 0;
    // The pointer moved over the window, or anywhere while it has the capture.
    virtual void mouseMoved(const MouseEvent& event) = 0;
    // The pointer left the window with no button held.
    virtual void mouseLeft() = 0;
    // The window lost the mouse capture to someone else.
    virtual void captureLost() = 0;

    // A key went down (virtual-key number, see MainWindowInput.h); then one
    // characterTyped per character the key produced, escape included.
    virtual void keyPressed(int virtualKey) = 0;
    virtual void characterTyped(char32_t character) = 0;

    // The window's top left corner is now at (x, y) on the screen.
    virtual void windowMoved(int x, int y) = 0;
    // The window has to be drawn again (it was shown or uncovered).
    virtual void exposed() = 0;

    // Files were dropped on the window: their paths as the file system spells
    // them, in the order of the drop.
    virtual void filesDropped(const std::vector<std::string>& paths) = 0;
    // Text that is not a list of local files was dropped (UTF-8), for
    // example a link dragged out of a browser.
    virtual void textDropped(const std::string& utf8) = 0;

    // The window is going away: closed from outside (the window manager) or
    // destroyed by its owner. May come more than once.
    virtual void windowDestroyed() = 0;
};

}  // namespace plimbo::platform
