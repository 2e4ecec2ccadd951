// A dialog box with its handlers: a function called when the dialog is set
// up, and a table from control identifier to a plain handler function with a
// user pointer. One shared procedure routes the dialog's messages; OK and
// Cancel run their handlers first and close the dialog afterwards.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "app/HandleWindowInstanceMap.h"
#include "platform/Dialogs.h"

namespace plimbo {

// Handlers take (dialog window, the packed command, user pointer).
using DialogControlHandler = void (*)(platform::DialogWindow& dialog, std::uint32_t command,
                                      void* user);
using DialogInitHandler = void (*)(platform::DialogWindow& dialog, void* user);

inline constexpr std::uint16_t kIdOk = 1;
inline constexpr std::uint16_t kIdCancel = 2;
// getItemText reads at most this many bytes of a control's text.
inline constexpr std::size_t kMaxItemText = 1023;

class Dialog {
  public:
    explicit Dialog(int resourceId) : resourceId_(resourceId) {}
    virtual ~Dialog();
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    int resourceId() const { return resourceId_; }
    bool isModal() const { return modal_; }

    // An identifier already present keeps its first entry.
    void registerControl(std::uint16_t id, DialogControlHandler handler, void* user);
    void setInitHandler(DialogInitHandler handler, void* user) {
        initHandler_ = handler;
        initUser_ = user;
    }

    // Runs the dialog modally through the shared procedure and returns the
    // runner's result (-1 when it could not be shown). While it runs, this
    // is the current modal dialog.
    int runModal(platform::DialogRunner& runner, platform::WindowHandle* owner);

    // The dialog running modally now, or null.
    static Dialog* currentModalDialog() { return currentModal_; }
    // Modeless dialogs by their windows (the program runs every dialog
    // modally, so this stays empty unless a caller binds one).
    static HandleWindowInstanceMap<Dialog>& modelessDialogs();

    // The shared procedure, for every dialog of the program.
    static void initDialog(platform::DialogWindow& window);
    static void command(platform::DialogWindow& window, std::uint32_t command);

  private:
    static Dialog* route(platform::DialogWindow& window);
    void dispatchInit(platform::DialogWindow& window);
    void dispatchCommand(platform::DialogWindow& window, std::uint32_t command);

    struct Entry {
        DialogControlHandler handler = nullptr;
        void* user = nullptr;
    };

    int resourceId_;
    bool modal_ = false;
    std::map<std::uint16_t, Entry> controls_;
    DialogInitHandler initHandler_ = nullptr;
    void* initUser_ = nullptr;

    static Dialog* currentModal_;
};

// The control's text as formatDecimal(value).
void setItemNumber(platform::DialogWindow& dialog, int id, float value);
// parseDecimal of the control's text (0 for text that is not a number).
double getItemNumber(const platform::DialogWindow& dialog, int id);
// The control's text, cut to kMaxItemText bytes (never inside a character).
std::string getItemText(const platform::DialogWindow& dialog, int id);

}  // namespace plimbo
