// The head-tracking settings dialog: shows the screen's and the window's
// sizes in pixels and in millimetres of the picture, and lets the user edit
// the five measurements of the set-up in a working copy of the settings.
// OK hands them to the settings and to the head tracker (not to the
// settings store: the save command does that); Cancel drops them.
#pragma once

#include "app/Dialog.h"
#include "viewer/ViewerGeometry.h"
#include "viewer/ViewerSettings.h"
#include "wii/WiiRemoteControlParamIF.h"

namespace plimbo {

class WiimoteDialog final : public Dialog {
  public:
    // The handlers are installed only when both `settings` and `tracker`
    // are given. `geometry` gives the screen and window sizes (may be null:
    // the sizes then show as 0).
    WiimoteDialog(ViewerSettings* settings, WiiRemoteControlParamIF* tracker,
                  const DisplayGeometry* geometry);

    const ViewerSettings& workingCopy() const { return working_; }

  private:
    static void onInit(platform::DialogWindow& dialog, void* user);
    static void onEdit(platform::DialogWindow& dialog, std::uint32_t command, void* user);
    static void onOk(platform::DialogWindow& dialog, std::uint32_t command, void* user);
    void fillSizes(platform::DialogWindow& dialog) const;

    ViewerSettings working_;
    ViewerSettings* settings_;
    WiiRemoteControlParamIF* tracker_;
    const DisplayGeometry* geometry_;
};

}  // namespace plimbo
