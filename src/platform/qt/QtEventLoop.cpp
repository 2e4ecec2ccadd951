#include "platform/qt/QtEventLoop.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimer>

namespace plimbo::platform::qt {

bool QtEventLoop::dispatchPending() {
    auto* dispatcher = QAbstractEventDispatcher::instance();
    if (dispatcher == nullptr) {
        return false;
    }
    return dispatcher->processEvents(QEventLoop::AllEvents);
}

void QtEventLoop::sleepMs(std::uint32_t ms) {
    auto* dispatcher = QAbstractEventDispatcher::instance();
    if (dispatcher == nullptr) {
        return;
    }
    // Waiting in the dispatcher instead of sleeping the thread: an input
    // event ends the wait at once and is handled before the next frame.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    wake.start(static_cast<int>(ms));
    dispatcher->processEvents(QEventLoop::WaitForMoreEvents);
}

}  // namespace plimbo::platform::qt
