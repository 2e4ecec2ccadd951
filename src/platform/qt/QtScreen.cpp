#include "platform/qt/QtScreen.h"

#include <QGuiApplication>
#include <QScreen>

namespace plimbo::platform::qt {

ScreenSize QtScreen::primarySize() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return ScreenSize{1024, 768};
    }
    const QRect geometry = screen->geometry();
    return ScreenSize{geometry.width(), geometry.height()};
}

}  // namespace plimbo::platform::qt
