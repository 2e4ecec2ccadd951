// Message boxes on QMessageBox. A request from another thread is carried
// out on the user-interface thread while the caller waits.
#pragma once

#include "platform/MessageBox.h"

namespace plimbo::platform::qt {

class QtMessageBox final : public MessageBoxService {
  public:
    MessageResult show(const MessageBoxRequest& request) override;
};

}  // namespace plimbo::platform::qt
