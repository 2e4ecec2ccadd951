// Facts about the primary screen.
#pragma once

namespace plimbo::platform {

struct ScreenSize {
    int width = 0;
    int height = 0;
};

class Screen {
  public:
    virtual ~Screen() = default;
    virtual ScreenSize primarySize() const = 0;
};

}  // namespace plimbo::platform
