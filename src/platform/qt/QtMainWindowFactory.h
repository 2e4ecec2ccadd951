// Makes the character's window on Qt (see QtMainWindow).
#pragma once

#include "platform/MainWindowFactory.h"

namespace plimbo::platform::qt {

class QtMainWindowFactory final : public MainWindowFactory {
  public:
    std::unique_ptr<MainWindow> createMainWindow(const MainWindowOptions& options,
                                                 MainWindowListener& listener) override;
};

}  // namespace plimbo::platform::qt
