#include "platform/qt/QtTrayIcons.h"

#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>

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
            icon.addPixmap(QPixmap::fromImage(
                image.scaled(image.size() * 2, Qt::KeepAspectRatio, Qt::FastTransformation)));
        }
        icon_.setIcon(icon);
        icon_.setToolTip(uiText(options.tip));
        TrayIconListener* target = &listener;
        QObject::connect(&icon_, &QSystemTrayIcon::activated, &icon_,
                         [target, this](QSystemTrayIcon::ActivationReason reason) {
                             activated(*target, reason);
                         });
        icon_.show();
    }

  private:
    void activated(TrayIconListener& listener, QSystemTrayIcon::ActivationReason reason) {
        const QPoint cursor = QCursor::pos();
        const ScreenPoint at{cursor.x(), cursor.y()};
        // Reported from the event loop once the press itself is done; the
        // icon may be gone by then (the report of the first press can end
        // the window build).
        QPointer<QSystemTrayIcon> alive(&icon_);
        switch (reason) {
            case QSystemTrayIcon::Trigger:
                QTimer::singleShot(0, &icon_, [&listener, at, alive] {
                    if (alive) {
                        listener.trayLeftPressed(at);
                    }
                });
                break;
            case QSystemTrayIcon::DoubleClick:
                QTimer::singleShot(0, &icon_, [&listener, alive] {
                    if (alive) {
                        listener.trayLeftDoubleClicked();
                    }
                });
                break;
            default:
                // A right click on the icon does nothing.
                break;
        }
    }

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
