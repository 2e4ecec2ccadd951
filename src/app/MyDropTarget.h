// The drop target of the character's window for text (a feed address, for
// example a link dragged out of a browser): a drop hands the text to the
// installed callback; drags over the window are accepted as they come.
#pragma once

#include <string>

namespace plimbo::platform {
class WindowHandle;
}

namespace plimbo {

class MyDropTarget {
  public:
    using Callback = void (*)(const std::string& utf8, void* user);

    explicit MyDropTarget(platform::WindowHandle* window) : window_(window) {}

    platform::WindowHandle* window() const { return window_; }
    void setCallback(Callback callback, void* user) {
        callback_ = callback;
        user_ = user;
    }

    // A drop with text: the callback gets it, without the white space around
    // it, when one is set. A drop without text (or only white space) is
    // ignored.
    void drop(const std::string& utf8) const;

  private:
    platform::WindowHandle* window_;
    Callback callback_ = nullptr;
    void* user_ = nullptr;
};

// `utf8` without the ASCII white space at its two ends.
std::string trimmedDropText(const std::string& utf8);

// The callback the window creation installs: the dropped text is the
// address of a feed or animation document, downloaded in the drop variant
// (downloaded joints and actions are cleared first; failures stay silent).
void onTextDropped(const std::string& utf8, void* viewer);

}  // namespace plimbo
