// Makes the balloon's Qt windows. The owner's Qt window, when there is one,
// comes from a resolver the main window installs; without it the balloon
// simply stays above all windows.
#pragma once

#include <functional>

#include "platform/BalloonWindowFactory.h"

class QWindow;

namespace plimbo::platform::qt {

class QtBalloonWindowFactory final : public BalloonWindowFactory {
  public:
    using OwnerResolver = std::function<QWindow*(WindowHandle*)>;

    void setOwnerResolver(OwnerResolver resolver) { resolveOwner_ = std::move(resolver); }

    // Null without a QApplication.
    std::unique_ptr<BalloonWindows> createBalloonWindows(WindowHandle* owner,
                                                         BalloonWindowEvents& events) override;

  private:
    OwnerResolver resolveOwner_;
};

}  // namespace plimbo::platform::qt
