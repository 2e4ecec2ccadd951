/*
 * Creates the balloon windows, finding the owner's Qt window through the installed resolver.
 */
#include "platform/qt/QtBalloonWindowFactory.h"

#include <QApplication>

#include "platform/qt/QtBalloonWindows.h"

namespace plimbo::platform::qt {

std::unique_ptr<BalloonWindows> QtBalloonWindowFactory::createBalloonWindows(
    WindowHandle* owner, BalloonWindowEvents& events) {
    // Returns null when the application object is not a QApplication.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return nullptr;
    }
    // Without an owner or a resolver the windows get no owner and stay on top instead.
    QWindow* ownerWindow = owner != nullptr && resolveOwner_ ? resolveOwner_(owner) : nullptr;
    return std::make_unique<QtBalloonWindows>(events, ownerWindow);
}

}  // namespace plimbo::platform::qt
