// Modal dialog boxes built from a dialog template (its controls addressed by
// identifier). The dialog reports its initialisation and every command of
// its controls to a procedure, which reads and writes the controls' texts
// and ends the dialog. Texts are UTF-8.
#pragma once

#include <cstdint>
#include <string>

namespace plimbo::platform {

class WindowHandle;

// Notification codes of a control's command (the high word of the packed
// command parameter; the low word is the control's identifier).
inline constexpr std::uint16_t kButtonClicked = 0;
inline constexpr std::uint16_t kEditChanged = 0x0300;

constexpr std::uint32_t packCommand(std::uint16_t controlId, std::uint16_t notification) {
    return static_cast<std::uint32_t>(controlId) | (static_cast<std::uint32_t>(notification) << 16);
}
constexpr std::uint16_t commandControl(std::uint32_t command) {
    return static_cast<std::uint16_t>(command & 0xFFFFu);
}

// The open dialog as its procedure sees it.
class DialogWindow {
  public:
    virtual ~DialogWindow() = default;
    // Nothing for an identifier the dialog does not hold.
    virtual void setItemText(int id, const std::string& utf8) = 0;
    // "" for an identifier the dialog does not hold.
    virtual std::string itemText(int id) const = 0;
    // Closes the dialog once the current call returns; runModal returns `result`.
    virtual void end(int result) = 0;
};

class DialogProcedure {
  public:
    virtual ~DialogProcedure() = default;
    // Before the dialog is shown.
    virtual void initDialog(DialogWindow& dialog) = 0;
    // A control's command: packCommand(id, notification). Pressing Enter is
    // the OK button (1), Escape and the window's close button Cancel (2).
    virtual void command(DialogWindow& dialog, std::uint32_t command) = 0;
};

class DialogRunner {
  public:
    virtual ~DialogRunner() = default;
    // Runs the dialog of template `resourceId` until the procedure ends it;
    // -1 when there is no such template or no dialog can be shown.
    virtual int runModal(int resourceId, WindowHandle* owner, DialogProcedure& procedure) = 0;
};

}  // namespace plimbo::platform
