// Shows a popup menu and waits until the user chose a command or closed it.
// The menu's bottom left corner is placed at the point (the menu opens above
// it), moved only as far as needed to stay on the screen.
#pragma once

#include <optional>
#include <vector>

#include "platform/MainWindowGeometry.h"
#include "platform/MenuItem.h"

namespace plimbo::platform {

class WindowHandle;

class PopupMenus {
  public:
    virtual ~PopupMenus() = default;
    // The identifier of the chosen command, or nothing when the menu was
    // closed without a choice. Disabled items cannot be chosen. Runs the
    // event loop while the menu is open; `owner` (may be null) is the window
    // the menu belongs to.
    virtual std::optional<int> track(const std::vector<MenuItem>& items, ScreenPoint bottomLeft,
                                     WindowHandle* owner) = 0;
};

}  // namespace plimbo::platform
