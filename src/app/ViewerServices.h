// Everything the viewer is given from outside at construction: the platform
// services of the core, and the backends of sound, head tracking, HTTP,
// settings storage and the windows. Pointers may be null where the program
// runs without that part (no sound device, no window system for snapshots).
#pragma once

#include "platform/Services.h"

namespace plimbo::platform {
class AudioOutput;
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
};

}  // namespace plimbo
