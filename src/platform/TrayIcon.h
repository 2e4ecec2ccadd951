// The program's icon in the desktop's notification area (system tray), with
// a tip, reporting the presses on it. Removing the icon is destroying it.
#pragma once

#include <memory>
#include <string>

#include "platform/MainWindowGeometry.h"

namespace plimbo::platform {

class TrayIconListener {
  public:
    virtual ~TrayIconListener() = default;
    // The left button went down on the icon; `cursor` is the pointer's
    // screen position.
    virtual void trayLeftPressed(ScreenPoint cursor) = 0;
    virtual void trayLeftDoubleClicked() = 0;
};

class TrayIcon {
  public:
    virtual ~TrayIcon() = default;
};

struct TrayIconOptions {
    int iconResource = 0;  // the icon's resource identifier
    std::string tip;       // UTF-8
};

class TrayIcons {
  public:
    virtual ~TrayIcons() = default;
    // Whether the desktop has a notification area to show icons in.
    virtual bool available() const = 0;
    // Shows the icon; null when it cannot be shown. `listener` must outlive it.
    virtual std::unique_ptr<TrayIcon> add(const TrayIconOptions& options,
                                          TrayIconListener& listener) = 0;
};

}  // namespace plimbo::platform
