// A dialog box on QDialog built from a dialog template: group boxes, labels,
// value fields, one-line edits and push buttons at the template's places
// (dialog units turned into pixels with the dialog font's metrics). Edits
// report their changes and buttons their clicks to the procedure; Enter is
// the default button, Escape and the close button are Cancel, and only the
// procedure ends the dialog.
#pragma once

#include <QDialog>

#include <map>

#include "platform/Dialogs.h"
#include "resources/DialogTemplate.h"

class QLineEdit;

namespace plimbo::platform::qt {

class QtTemplateDialog final : public QDialog, public DialogWindow {
  public:
    QtTemplateDialog(const resources::DialogTemplate& dialogTemplate, DialogProcedure& procedure,
                     QWidget* parent = nullptr);

    // Calls the procedure's initDialog (once), then runs the dialog modally.
    int run();
    void initialise();

    void setItemText(int id, const std::string& utf8) override;
    std::string itemText(int id) const override;
    void end(int result) override;

    // The control with that identifier (tests), or null.
    QWidget* control(int id) const;

  protected:
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void send(int id, std::uint16_t notification);

    DialogProcedure& procedure_;
    std::map<int, QWidget*> controls_;
    bool initialised_ = false;
};

class QtDialogRunner final : public DialogRunner {
  public:
    int runModal(int resourceId, WindowHandle* owner, DialogProcedure& procedure) override;
};

}  // namespace plimbo::platform::qt
