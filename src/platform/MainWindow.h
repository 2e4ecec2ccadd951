// The character's window: borderless, without a taskbar entry, above other
// windows, transparent pixel by pixel from the alpha of the frame it shows,
// and letting clicks on fully transparent pixels through to what lies below.
// Positions are screen pixels of the window's top left corner; texts UTF-8.
#pragma once

#include <cstdint>

#include "platform/FramePresenter.h"
#include "platform/MainWindowGeometry.h"
#include "platform/WindowHandle.h"

namespace plimbo::platform {

class MainWindow : public WindowHandle, public FramePresenter {
  public:
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual bool isVisible() const = 0;
    // Keeps the size.
    virtual void move(int x, int y) = 0;
    // Where the window is on the screen now.
    virtual WindowRect frameRect() const = 0;
    // Puts the window at the top of the stacking order.
    virtual void raise() = 0;
    // Keeps the window above ordinary windows (or lets it go back among them).
    virtual void setStaysOnTop(bool onTop) = 0;

    // While captured, mouse moves and releases are reported even outside
    // the window. Releasing without a capture does nothing.
    virtual void captureMouse() = 0;
    virtual void releaseMouse() = 0;

    // Called from a left press: the window follows the pointer until the
    // button is released, moved by the window manager when it offers that,
    // else by the window itself. The drag's mouse events are not reported;
    // the moves are (windowMoved).
    virtual void beginMove() = 0;

    // The system's double-click time in milliseconds.
    virtual std::uint32_t doubleClickTimeMs() const = 0;
    // Where the pointer is on the screen.
    virtual ScreenPoint cursorPosition() const = 0;
    // Whether a constant alpha below 255 shows as translucency: on X11 only
    // while a compositing manager runs (a cut-out window is either drawn or
    // not). Asked anew each time.
    virtual bool showsTranslucency() const { return true; }
};

}  // namespace plimbo::platform
