// Modal message boxes. Texts are UTF-8. A box asked for from a thread other
// than the user-interface thread is shown on that thread and the caller waits.
#pragma once

#include <string>

namespace plimbo::platform {

class WindowHandle;

enum class MessageButtons { Ok, OkCancel };
enum class MessageIcon { None, Error, Information };
enum class MessageResult { Ok, Cancel };

struct MessageBoxRequest {
    WindowHandle* owner = nullptr;
    std::string text;
    std::string caption;
    MessageButtons buttons = MessageButtons::Ok;
    MessageIcon icon = MessageIcon::None;
    // Stays above every window and takes the focus (start-up errors).
    bool topMost = false;
};

class MessageBoxService {
  public:
    virtual ~MessageBoxService() = default;
    virtual MessageResult show(const MessageBoxRequest& request) = 0;
};

}  // namespace plimbo::platform
