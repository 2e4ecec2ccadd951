// The primary screen's size from Qt.
#pragma once

#include "platform/Screen.h"

namespace plimbo::platform::qt {

class QtScreen final : public Screen {
  public:
    ScreenSize primarySize() const override;
};

}  // namespace plimbo::platform::qt
