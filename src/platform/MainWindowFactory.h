// Makes the character's window. It is created hidden at the given place and
// size and reports its events to the listener, which must outlive it (the
// window reports windowDestroyed from its destructor).
#pragma once

#include <memory>
#include <string>

#include "platform/MainWindow.h"
#include "platform/MainWindowListener.h"

namespace plimbo::platform {

struct MainWindowOptions {
    std::string title;      // UTF-8
    std::string className;  // the window class, e.g. for the window manager's rules
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class MainWindowFactory {
  public:
    virtual ~MainWindowFactory() = default;
    // Null when no window can be made (no display, a size of 0 or less).
    virtual std::unique_ptr<MainWindow> createMainWindow(const MainWindowOptions& options,
                                                         MainWindowListener& listener) = 0;
};

}  // namespace plimbo::platform
