/*
 * Puts the program's icon in the system tray through QSystemTrayIcon and turns its activations
 * into the listener's left-press and left-double-click calls. QtTrayIcon builds the icon from a
 * resource image at its own size and doubled, then passes each left activation to a
 * TrayClickSorter, which decides whether it toggles at once or waits out the double-click
 * interval. Reports run from timers whose context is the icon, so they come after the press and
 * are skipped once the icon is gone. iconImage turns a resource's colour grid into an ARGB image.
 */
#include "platform/qt/QtTrayIcons.h"

#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QStyleHints>
#include <QSystemTrayIcon>
#include <QTimer>

#include <chrono>
#include <cstdint>

#include "platform/qt/TrayClickSorter.h"
#include "platform/qt/UiTranslation.h"
#include "resources/TrayIcon.h"

namespace plimbo::platform::qt {
namespace {

class QtTrayIcon final : public TrayIcon {
  public:
    QtTrayIcon(const TrayIconOptions& options, TrayIconListener& listener) {
        QIcon icon;
        const QImage image = iconImage(options.iconResource);
        if (!image.isNull()) {
            icon.addPixmap(QPixmap::fromImage(image));
            // The doubled copy is scaled without smoothing and gives the tray a second size to
            // choose from.
            icon.addPixmap(QPixmap::fromImage(
                image.scaled(image.size() * 2, Qt::KeepAspectRatio, Qt::FastTransformation)));
        }
        icon_.setIcon(icon);
        icon_.setToolTip(uiText(options.tip));
        // The listener is held by address and must outlive the icon; the connection's context is
        // icon_, so it ends with the icon.
        TrayIconListener* target = &listener;
        QObject::connect(&icon_, &QSystemTrayIcon::activated, &icon_,
                         [target, this](QSystemTrayIcon::ActivationReason reason) {
                             activated(*target, reason);
                         });
        icon_.show();
    }

  private:
    void activated(TrayIconListener& listener, QSystemTrayIcon::ActivationReason reason) {
        // The pointer position is taken at the press, so a menu opened after the interval appears
        // where the user clicked.
        const QPoint cursor = QCursor::pos();
        const ScreenPoint at{cursor.x(), cursor.y()};
        const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count();
        TrayClickSorter::Outcome outcome;
        switch (reason) {
            case QSystemTrayIcon::Trigger:
                outcome = sorter_.click(now);
                break;
            case QSystemTrayIcon::DoubleClick:
                outcome = sorter_.doubleClick(now);
                break;
            default:
                // A right or middle click on the icon does nothing.
                return;
        }
        // Reported from the event loop once the press itself is done; the
        // icon may be gone by then (the report of the first press can end
        // the window build).
        QPointer<QSystemTrayIcon> alive(&icon_);
        if (outcome.toggle) {
            QTimer::singleShot(0, &icon_, [&listener, alive] {
                if (alive) {
                    listener.trayLeftDoubleClicked();
                }
            });
        } else if (outcome.waitForSecond) {
            const std::uint64_t ticket = outcome.ticket;
            // A second click within the interval clears or replaces the pending ticket, so
            // menuDue() then refuses this one and no menu opens.
            QTimer::singleShot(interval_, &icon_, [this, &listener, at, alive, ticket] {
                if (alive && sorter_.menuDue(ticket)) {
                    listener.trayLeftPressed(at);
                }
            });
        }
    }

    // The desktop's double-click interval, as for every other widget.
    int interval_ = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    // interval_ is declared above, so it is set before the sorter is built from it.
    TrayClickSorter sorter_{interval_};
    // Declared last, the icon is destroyed first, taking its connections and pending timers with
    // it.
    QSystemTrayIcon icon_;
};

}  // namespace

QImage iconImage(int resourceId) {
    const resources::IconImage* resource = resources::iconResource(resourceId);
    if (resource == nullptr) {
        return {};
    }
    constexpr int kSize = resources::IconImage::kSize;
    QImage image(kSize, kSize, QImage::Format_ARGB32);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // Each resource pixel's four channels are copied unchanged into one ARGB pixel.
            const resources::IconColour colour = resource->at(x, y);
            image.setPixel(x, y, qRgba(colour.red, colour.green, colour.blue, colour.alpha));
        }
    }
    return image;
}

bool QtTrayIcons::available() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

std::unique_ptr<TrayIcon> QtTrayIcons::add(const TrayIconOptions& options,
                                           TrayIconListener& listener) {
    return std::make_unique<QtTrayIcon>(options, listener);
}

}  // namespace plimbo::platform::qt
