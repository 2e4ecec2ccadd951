// A top-level window of the program as the core sees it. Texts are UTF-8.
#pragma once

#include <string>

namespace plimbo::platform {

class WindowHandle {
  public:
    virtual ~WindowHandle() = default;
    virtual void setTitle(const std::string& utf8) = 0;
};

}  // namespace plimbo::platform
