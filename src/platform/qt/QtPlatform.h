// The Qt backend of the platform interfaces. One instance lives for the
// program's run, after the QApplication; its services() bundle is what the
// core is given.
#pragma once

#include <memory>

#include "platform/Random.h"
#include "platform/Services.h"
#include "platform/SystemClock.h"

namespace plimbo::platform::qt {

class QtEventLoop;
class QtMessageBox;
class QtScreen;
class QtStartupProgress;

class QtPlatform {
  public:
    QtPlatform();
    ~QtPlatform();
    QtPlatform(const QtPlatform&) = delete;
    QtPlatform& operator=(const QtPlatform&) = delete;

    Services& services() { return *services_; }

  private:
    SteadyClock clock_;
    SystemWallClock wallClock_;
    StdRandom random_;
    std::unique_ptr<QtEventLoop> eventLoop_;
    std::unique_ptr<QtMessageBox> messageBox_;
    std::unique_ptr<QtScreen> screen_;
    std::unique_ptr<QtStartupProgress> startupProgress_;
    std::unique_ptr<Services> services_;
};

// Chooses the X11 platform plugin under Wayland (a mascot must place its own
// window, which Wayland clients cannot), unless the user chose one. Call
// before the QApplication is made.
void preferX11();

// Whether Qt has a window system to open: DISPLAY or WAYLAND_DISPLAY is set
// (not empty), or the user chose a platform plugin. Without one Qt aborts
// the program while the application is made.
bool displayFound();

}  // namespace plimbo::platform::qt
