// Reading and writing the user's settings under the key "Software\Plimbo",
// and the save and delete commands that ask before they touch the store.
#pragma once

#include "platform/MessageBox.h"
#include "platform/SettingsRegistry.h"
#include "viewer/ViewerSettings.h"

namespace plimbo {

inline constexpr const char* kSettingsKey = "Software\\Plimbo";

// Fills `settings` from the store; values that are absent, or too large for
// their field, keep what `settings` held. False when the key cannot be opened.
bool readSettings(ViewerSettings& settings, platform::SettingsRegistry& registry);

// Writes every saved field; false when the key cannot be created or written.
bool writeSettings(const ViewerSettings& settings, platform::SettingsRegistry& registry);

// What the save command takes from the running program: the check marks of
// the tray menu (not the settings fields), the window's top-left corner and
// the view rotation.
struct SaveInputs {
    bool mouseChaseChecked = false;
    bool headTrackingChecked = false;
    bool translucentChecked = false;
    bool topMostChecked = false;
    bool quietChecked = false;
    bool noConnectChecked = false;  // no menu holds this item: always false
    int windowLeft = 0;
    int windowTop = 0;
    float rotX = 0.0f;
    float rotY = 0.0f;
};

// The settings block the save command writes: `current` with the fields of
// `inputs` taken over.
ViewerSettings settingsForSave(const ViewerSettings& current, const SaveInputs& inputs);

// The save command: asks "現在の設定をレジストリに保存しますか？" and, on OK,
// writes settingsForSave(...). The settings in memory are updated as well.
// Reports nothing afterwards.
void saveSettingsCommand(ViewerSettings& settings, const SaveInputs& inputs,
                         platform::SettingsRegistry& registry,
                         platform::MessageBoxService& messageBox, platform::WindowHandle* owner);

// The delete command: asks "レジストリ情報を削除しますか？" and, on OK, deletes
// the key. The settings in memory are not changed.
void deleteSettingsCommand(platform::SettingsRegistry& registry,
                           platform::MessageBoxService& messageBox, platform::WindowHandle* owner);

}  // namespace plimbo
