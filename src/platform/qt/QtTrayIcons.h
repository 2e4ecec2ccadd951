// The tray icon on QSystemTrayIcon (a StatusNotifierItem host or an XEmbed
// tray): icon 124 from the resources, the tip, and the left click and double
// click reported after the press has been handled, so a menu opened from
// the report gets the pointer. A left click is reported once the
// double-click interval has passed without a second click.
#pragma once

#include "platform/TrayIcon.h"

class QImage;

namespace plimbo::platform::qt {

class QtTrayIcons final : public TrayIcons {
  public:
    bool available() const override;
    std::unique_ptr<TrayIcon> add(const TrayIconOptions& options,
                                  TrayIconListener& listener) override;
};

// The icon resource as a picture (null image for an unknown identifier).
QImage iconImage(int resourceId);

}  // namespace plimbo::platform::qt
