/*
 * Builds the Qt services, plus two startup checks that read the environment before the
 * QApplication exists.
 */
#include "platform/qt/QtPlatform.h"

#include <cstdlib>

#include "platform/qt/QtEventLoop.h"
#include "platform/qt/QtMessageBox.h"
#include "platform/qt/QtScreen.h"
#include "platform/qt/QtStartupProgress.h"

namespace plimbo::platform::qt {

QtPlatform::QtPlatform()
    : eventLoop_(std::make_unique<QtEventLoop>()),
      messageBox_(std::make_unique<QtMessageBox>()),
      screen_(std::make_unique<QtScreen>()),
      startupProgress_(std::make_unique<QtStartupProgress>()) {
    // services_ is made after every object it refers to. As the last member it is also destroyed
    // first, so the bundle never outlives them.
    services_ = std::make_unique<Services>(Services{clock_, wallClock_, *eventLoop_, random_,
                                                    *messageBox_, *screen_, *startupProgress_});
}

QtPlatform::~QtPlatform() = default;

void preferX11() {
    const bool chosen = std::getenv("QT_QPA_PLATFORM") != nullptr;
    const bool wayland = std::getenv("WAYLAND_DISPLAY") != nullptr;
    const bool x11 = std::getenv("DISPLAY") != nullptr;
    // The X11 plugin is chosen only when the user named no plugin and both a Wayland and an X
    // display are present. With Wayland alone nothing changes.
    if (!chosen && wayland && x11) {
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
}

bool displayFound() {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        // A variable set to an empty string counts as absent.
        if (value != nullptr && *value != '\0') {
            return true;
        }
    }
    return false;
}

}  // namespace plimbo::platform::qt
