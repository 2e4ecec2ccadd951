/*
 * Routes dialog messages to the Dialog object that owns them and reads control text. runModal
 * marks this dialog as the current modal one and gives the runner a SharedProcedure that forwards
 * setup and commands to the static initDialog and command. Those call route, which picks the
 * current modal dialog or else the modeless map's entry for the window. The chosen dialog then
 * calls its init handler, or the handler registered for the command's control id.
 */
#include "app/Dialog.h"

#include "viewer/Decimal.h"
#include "xml/CodePageConversion.h"

namespace plimbo {

// Shared by the static procedure, so at most one dialog can be the modal target at a time.
Dialog* Dialog::currentModal_ = nullptr;

Dialog::~Dialog() {
    // Stops route from reaching a destroyed dialog.
    if (currentModal_ == this) {
        currentModal_ = nullptr;
    }
}

HandleWindowInstanceMap<Dialog>& Dialog::modelessDialogs() {
    static HandleWindowInstanceMap<Dialog> map;
    return map;
}

void Dialog::registerControl(std::uint16_t id, DialogControlHandler handler, void* user) {
    // try_emplace leaves an existing entry untouched, so the first registration of an id wins.
    controls_.try_emplace(id, Entry{handler, user});
}

namespace {

// Routes the runner's calls into the shared procedure.
class SharedProcedure final : public platform::DialogProcedure {
  public:
    void initDialog(platform::DialogWindow& dialog) override { Dialog::initDialog(dialog); }
    void command(platform::DialogWindow& dialog, std::uint32_t command) override {
        Dialog::command(dialog, command);
    }
};

}  // namespace

int Dialog::runModal(platform::DialogRunner& runner, platform::WindowHandle* owner) {
    // Nested modal dialogs do not occur; the outer one would lose its
    // messages, so a second run is refused.
    if (currentModal_ != nullptr) {
        return -1;
    }
    // Set before the runner starts, because the dialog's setup message arrives inside
    // runner.runModal and must already route here.
    currentModal_ = this;
    modal_ = true;
    SharedProcedure procedure;
    const int result = runner.runModal(resourceId_, owner, procedure);
    modal_ = false;
    currentModal_ = nullptr;
    return result;
}

Dialog* Dialog::route(platform::DialogWindow& window) {
    // While a modal dialog is current, it receives the messages of any window, and the modeless
    // map is not consulted.
    if (currentModal_ != nullptr) {
        return currentModal_->modal_ ? currentModal_ : nullptr;
    }
    Dialog* dialog = modelessDialogs().lookup(&window);
    // A dialog bound in the map but marked modal is ignored.
    return dialog != nullptr && !dialog->modal_ ? dialog : nullptr;
}

void Dialog::initDialog(platform::DialogWindow& window) {
    if (Dialog* dialog = route(window)) {
        dialog->dispatchInit(window);
    }
}

void Dialog::command(platform::DialogWindow& window, std::uint32_t command) {
    if (Dialog* dialog = route(window)) {
        dialog->dispatchCommand(window, command);
    }
}

void Dialog::dispatchInit(platform::DialogWindow& window) {
    if (initHandler_ != nullptr) {
        initHandler_(window, initUser_);
    }
}

void Dialog::dispatchCommand(platform::DialogWindow& window, std::uint32_t command) {
    // The control id is unpacked from the command, and the handler receives the whole packed
    // value.
    const std::uint16_t id = platform::commandControl(command);
    const auto entry = controls_.find(id);
    if (entry != controls_.end() && entry->second.handler != nullptr) {
        entry->second.handler(window, command, entry->second.user);
    }
    // The control's own handler has already run, so OK and Cancel handlers see the dialog open;
    // the window always ends with result 0.
    if (id == kIdOk || id == kIdCancel) {
        if (!modal_) {
            modelessDialogs().unbind(&window);
        }
        window.end(0);
    }
}

void setItemNumber(platform::DialogWindow& dialog, int id, float value) {
    dialog.setItemText(id, formatDecimal(value));
}

double getItemNumber(const platform::DialogWindow& dialog, int id) {
    return parseDecimal(getItemText(dialog, id));
}

std::string getItemText(const platform::DialogWindow& dialog, int id) {
    std::string text = dialog.itemText(id);
    if (text.size() <= kMaxItemText) {
        return text;
    }
    std::size_t end = 0;
    // Only for text over kMaxItemText bytes: for example, 1022 ASCII bytes followed by a 3-byte
    // character stop at end 1022, because 1022 + 3 > 1023.
    while (end < text.size()) {
        const std::size_t length = utf8SequenceLength(std::string_view(text).substr(end));
        // A length of 0 advances one byte, so the loop always moves forward.
        const std::size_t step = length == 0 ? 1 : length;
        if (end + step > kMaxItemText) {
            break;
        }
        end += step;
    }
    text.resize(end);
    return text;
}

}  // namespace plimbo
