// Popup menus on QMenu, built from the program's menu entries each time one
// opens: separators, submenus, check marks and disabled items as given,
// texts shown literally (an "&" is no mnemonic).
#pragma once

#include <memory>

#include "platform/PopupMenus.h"

class QMenu;

namespace plimbo::platform::qt {

class QtPopupMenus final : public PopupMenus {
  public:
    std::optional<int> track(const std::vector<MenuItem>& items, ScreenPoint bottomLeft,
                             WindowHandle* owner) override;
};

// The QMenu for `items` (commands carry their identifier as the action's
// data). Submenus nest at most kMaxDepth deep; deeper ones stay empty.
std::unique_ptr<QMenu> buildQMenu(const std::vector<MenuItem>& items);
inline constexpr int kMaxMenuDepth = 32;

}  // namespace plimbo::platform::qt
