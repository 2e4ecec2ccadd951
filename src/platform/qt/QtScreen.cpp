/*
 * Reports the monitors Qt knows about and tells one listener when they change. setChangeListener()
 * connects the application's screen-list signals to changed(), and watchScreens() does the same
 * for each screen's geometry signals. changed() folds a burst of signals into one queued call to
 * the listener. Each group of connections uses an owned QObject as its context, so replacing that
 * object disconnects the whole group.
 */
#include "platform/qt/QtScreen.h"

#include <QGuiApplication>
#include <QObject>
#include <QScreen>
#include <QTimer>

namespace plimbo::platform::qt {
namespace {

ScreenRect rectOf(const QRect& rect) {
    return ScreenRect{rect.x(), rect.y(), rect.width(), rect.height()};
}

}  // namespace

QtScreen::QtScreen() = default;
QtScreen::~QtScreen() = default;

ScreenSize QtScreen::primarySize() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        // With no primary screen a fixed 1024 x 768 is reported.
        return ScreenSize{1024, 768};
    }
    const QRect geometry = screen->geometry();
    return ScreenSize{geometry.width(), geometry.height()};
}

std::vector<Monitor> QtScreen::monitors() const {
    std::vector<Monitor> list;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* screen : QGuiApplication::screens()) {
        list.push_back(Monitor{rectOf(screen->geometry()), rectOf(screen->availableGeometry()),
                               screen == primary});
    }
    if (list.empty()) {
        // With no screens at all, the base Screen's list is used instead.
        return Screen::monitors();
    }
    return list;
}

void QtScreen::setChangeListener(std::function<void()> listener) {
    listener_ = std::move(listener);
    // Dropping the old context objects disconnects the earlier lambdas. It also cancels a change
    // already queued by changed(), whose timer uses connections_ as its context, which is why the
    // pending flag is cleared too.
    screenConnections_.reset();
    connections_.reset();
    changePending_ = false;
    auto* application = qGuiApp;
    // An empty listener leaves nothing connected.
    if (!listener_ || application == nullptr) {
        return;
    }
    connections_ = std::make_unique<QObject>();
    QObject* context = connections_.get();
    QObject::connect(application, &QGuiApplication::screenAdded, context, [this] { changed(); });
    QObject::connect(application, &QGuiApplication::screenRemoved, context, [this] { changed(); });
    QObject::connect(application, &QGuiApplication::primaryScreenChanged, context,
                     [this] { changed(); });
    watchScreens();
}

// Each screen's own signals, connected again whenever the list changes.
void QtScreen::watchScreens() {
    // Replacing the old context first drops connections to screens that may be gone, so no screen
    // is connected twice.
    screenConnections_ = std::make_unique<QObject>();
    QObject* context = screenConnections_.get();
    for (QScreen* screen : QGuiApplication::screens()) {
        QObject::connect(screen, &QScreen::geometryChanged, context, [this] { changed(); });
        QObject::connect(screen, &QScreen::availableGeometryChanged, context,
                         [this] { changed(); });
    }
}

// A removed screen is still in the list while its signal runs, and one
// change often comes as several signals: the listener hears of them once,
// from the event queue, when the list is settled.
void QtScreen::changed() {
    if (changePending_) {
        return;
    }
    changePending_ = true;
    // A zero-delay timer runs once control returns to the event loop, so every signal before then
    // is folded into this one call.
    QTimer::singleShot(0, connections_.get(), [this] {
        changePending_ = false;
        watchScreens();
        if (listener_) {
            listener_();
        }
    });
}

}  // namespace plimbo::platform::qt
