/*
 * Builds a modal Qt dialog from a dialog template and routes its events to a DialogProcedure. The
 * constructor turns each template control into a widget, places it in pixels derived from dialog
 * units, registers it by identifier and wires edits and buttons to send(). run() calls
 * initialise() so initDialog sees the finished controls before exec() starts; the procedure then
 * reads and writes them through itemText and setItemText and closes the dialog through end().
 * QtDialogRunner finds the template by resource identifier and runs such a dialog over the owner's
 * window.
 */
#include "platform/qt/QtTemplateDialog.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/qt/QtMainWindow.h"
#include "platform/qt/UiTranslation.h"
#include "resources/WiimoteDialogTemplate.h"

#include <algorithm>

namespace plimbo::platform::qt {
namespace {

using Kind = resources::DialogControl::Kind;

// Command identifiers that Enter and Escape or the close button send, whichever control has focus.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;

}  // namespace

QtTemplateDialog::QtTemplateDialog(const resources::DialogTemplate& dialogTemplate,
                                   DialogProcedure& procedure, QWidget* parent)
    : QDialog(parent), procedure_(procedure) {
    setWindowTitle(uiText(dialogTemplate.title));
    setModal(true);
    const QFontMetrics metrics(font());
    // A dialog unit is a quarter of the average character width across and
    // an eighth of the character height down.
    const double unitX = std::max(1, metrics.averageCharWidth()) / 4.0;
    // std::max keeps each unit above zero for empty font metrics; an average width of 6 and a
    // height of 16 give 1.5 and 2 pixels per unit.
    const double unitY = std::max(1, metrics.height()) / 8.0;
    // Rounds to the nearest pixel: 7 units at 1.5 make 10.5, which becomes 11.
    const auto pixels = [](int units, double unit) { return static_cast<int>(units * unit + 0.5); };
    for (const resources::DialogControl& control : dialogTemplate.controls) {
        // What the user types and the numbers the program writes are no
        // captions to translate.
        const bool caption = control.kind != Kind::Edit && control.kind != Kind::Value;
        const QString text = caption ? uiText(control.text) : QString::fromUtf8(control.text);
        QWidget* widget = nullptr;
        switch (control.kind) {
            case Kind::GroupBox:
                widget = new QGroupBox(text, this);
                break;
            case Kind::Label:
                widget = new QLabel(text, this);
                break;
            case Kind::Value: {
                auto* value = new QLabel(text, this);
                value->setFrameStyle(QFrame::Panel | QFrame::Sunken);
                value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                widget = value;
                break;
            }
            case Kind::Edit: {
                auto* edit = new QLineEdit(text, this);
                const int id = control.id;
                // Each change is reported under the edit's identifier; send() drops changes that
                // happen before initialise() has begun.
                connect(edit, &QLineEdit::textChanged, this,
                        [this, id] { send(id, kEditChanged); });
                widget = edit;
                break;
            }
            case Kind::DefaultButton:
            case Kind::Button: {
                auto* button = new QPushButton(text, this);
                button->setDefault(control.kind == Kind::DefaultButton);
                button->setAutoDefault(control.kind == Kind::DefaultButton);
                const int id = control.id;
                connect(button, &QPushButton::clicked, this,
                        [this, id] { send(id, kButtonClicked); });
                widget = button;
                break;
            }
        }
        widget->setGeometry(pixels(control.x, unitX), pixels(control.y, unitY),
                            pixels(control.width, unitX), pixels(control.height, unitY));
        // A control with a negative identifier is placed but cannot be reached by identifier; for
        // a repeated identifier, emplace keeps the first widget.
        if (control.id >= 0) {
            widget->setProperty("controlId", control.id);
            controls_.emplace(control.id, widget);
        }
        // The group boxes are drawn behind the controls they hold.
        if (control.kind == Kind::GroupBox) {
            // lower() moves the box to the bottom of its siblings, so controls created before it
            // are not hidden behind it either.
            widget->lower();
        }
    }
    setFixedSize(pixels(dialogTemplate.width, unitX), pixels(dialogTemplate.height, unitY));
}

void QtTemplateDialog::initialise() {
    if (!initialised_) {
        // The flag is set before initDialog runs, so a nested initialise() or run() does not call
        // it again, and edit changes made from initDialog reach the procedure.
        initialised_ = true;
        procedure_.initDialog(*this);
    }
}

int QtTemplateDialog::run() {
    initialise();
    return exec();
}

QWidget* QtTemplateDialog::control(int id) const {
    const auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : found->second;
}

void QtTemplateDialog::setItemText(int id, const std::string& utf8) {
    // An unknown identifier gives null, which every qobject_cast below turns into null, so nothing
    // changes; other widget types are also left as they are.
    QWidget* widget = control(id);
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->setText(text);
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(text);
    } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
        box->setTitle(text);
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
        button->setText(text);
    }
}

namespace {

// The text each of the four widget types shows; empty for null or any other widget.
std::string textOf(const QWidget* widget) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        return edit->text().toStdString();
    }
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        return label->text().toStdString();
    }
    if (const auto* box = qobject_cast<const QGroupBox*>(widget)) {
        return box->title().toStdString();
    }
    if (const auto* button = qobject_cast<const QPushButton*>(widget)) {
        return button->text().toStdString();
    }
    return {};
}

}  // namespace

std::string QtTemplateDialog::itemText(int id) const {
    return textOf(control(id));
}

void QtTemplateDialog::end(int result) {
    done(result);
}

void QtTemplateDialog::send(int id, std::uint16_t notification) {
    // Edit changes are dropped until initialise() has been called; button clicks always go
    // through.
    if (!initialised_ && notification == kEditChanged) {
        return;
    }
    // The identifier is cut to 16 bits and packed with the notification code into one command
    // value.
    procedure_.command(*this, packCommand(static_cast<std::uint16_t>(id), notification));
}

void QtTemplateDialog::reject() {
    // Escape and the close button are the Cancel button: its handler runs
    // and the procedure ends the dialog.
    send(kIdCancel, kButtonClicked);
}

void QtTemplateDialog::keyPressEvent(QKeyEvent* event) {
    // Return and keypad Enter send the OK command even from inside an edit; QDialog's own Enter
    // handling is skipped.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        send(kIdOk, kButtonClicked);
        return;
    }
    QDialog::keyPressEvent(event);
}

int QtDialogRunner::runModal(int resourceId, WindowHandle* owner, DialogProcedure& procedure) {
    const resources::DialogTemplate* dialogTemplate = resources::dialogTemplate(resourceId);
    // An unknown resource gives -1 and shows nothing.
    if (dialogTemplate == nullptr) {
        return -1;
    }
    // Owned by the character's window, the dialog opens over it and stays
    // above it.
    const auto* window = dynamic_cast<const QtMainWindow*>(owner);
    // The dialog lives only for this call; without a QtMainWindow owner it has no parent.
    QtTemplateDialog dialog(*dialogTemplate, procedure,
                            window != nullptr ? window->widget() : nullptr);
    return dialog.run();
}

}  // namespace plimbo::platform::qt
