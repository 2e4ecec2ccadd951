// The desktop's monitors from Qt: their geometry and free area in device
// pixels (the program's Qt runs unscaled), and word of monitors added,
// removed or resized.
#pragma once

#include <memory>

#include "platform/Screen.h"

class QObject;

namespace plimbo::platform::qt {

class QtScreen final : public Screen {
  public:
    QtScreen();
    ~QtScreen() override;
    QtScreen(const QtScreen&) = delete;
    QtScreen& operator=(const QtScreen&) = delete;

    ScreenSize primarySize() const override;
    std::vector<Monitor> monitors() const override;
    void setChangeListener(std::function<void()> listener) override;

  private:
    void watchScreens();
    void changed();

    std::function<void()> listener_;
    // Own the signal connections of the application and of each screen:
    // dropping one ends its connections.
    std::unique_ptr<QObject> connections_;
    std::unique_ptr<QObject> screenConnections_;
    bool changePending_ = false;
};

}  // namespace plimbo::platform::qt
