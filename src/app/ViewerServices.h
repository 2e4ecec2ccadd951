// Everything the viewer is given from outside at construction: the platform
// services of the core, and the backends of sound, head tracking, HTTP,
// settings storage, the windows and the desktop integration. Pointers may be null where the program
// runs without that part (no sound device, no window system for snapshots).
#pragma once

#include "platform/Services.h"

namespace plimbo::platform {
class AudioOutput;
class Autostart;
class DialogRunner;
class DisplayModes;
class MailSocket;
class PopupMenus;
class TrayIcons;
class BalloonTextMetrics;
class BalloonWindowFactory;
class HttpClient;
class LinkOpener;
class MainWindowFactory;
class SettingsRegistry;
class WiimoteTransport;
}  // namespace plimbo::platform

namespace plimbo {

struct ViewerServices {
    platform::Services& platform;
    platform::SettingsRegistry& settingsRegistry;
    platform::WiimoteTransport& wiimoteTransport;
    platform::BalloonWindowFactory& balloonWindows;
    const platform::BalloonTextMetrics& balloonTextMetrics;
    platform::LinkOpener& linkOpener;
    platform::AudioOutput* audioOutput = nullptr;
    platform::HttpClient* http = nullptr;
    platform::MainWindowFactory* mainWindows = nullptr;
    // The desktop integration: popup menus, the tray icon, dialogs, display
    // modes for a full-screen start, the start-up entry and the mail-count
    // socket. Without one, its commands do nothing.
    platform::PopupMenus* popupMenus = nullptr;
    platform::TrayIcons* trayIcons = nullptr;
    platform::DialogRunner* dialogs = nullptr;
    platform::DisplayModes* displayModes = nullptr;
    platform::Autostart* autostart = nullptr;
    platform::MailSocket* mailSocket = nullptr;
};

}  // namespace plimbo
