// Message boxes for runs without a user in front of the screen (snapshots):
// the text goes to the standard error stream and every box answers OK.
#pragma once

#include "platform/MessageBox.h"

namespace plimbo::platform {

class StderrMessageBox final : public MessageBoxService {
  public:
    MessageResult show(const MessageBoxRequest& request) override;
};

}  // namespace plimbo::platform
