/*
 * Builds the character's window only when a QApplication is running and the requested size lies
 * within 1..kMaxFrameSide; otherwise it logs why and returns null.
 */
#include "platform/qt/QtMainWindowFactory.h"

#include <QApplication>

#include "platform/DebugLog.h"
#include "platform/qt/QtMainWindow.h"

namespace plimbo::platform::qt {

std::unique_ptr<MainWindow> QtMainWindowFactory::createMainWindow(const MainWindowOptions& options,
                                                                  MainWindowListener& listener) {
    // Widgets need a QApplication: a bare QGuiApplication or QCoreApplication fails this cast.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        debugLog("main window: no QApplication\n");
        return nullptr;
    }
    if (options.width < 1 || options.height < 1 || options.width > kMaxFrameSide ||
        options.height > kMaxFrameSide) {
        debugLog("main window: size %d x %d refused\n", options.width, options.height);
        return nullptr;
    }
    return std::make_unique<QtMainWindow>(options, listener);
}

}  // namespace plimbo::platform::qt
