/*
 * Shows a QMessageBox built from a request and maps the answer to Ok or Cancel, always on the
 * thread that owns the application object. show() runs the box directly on that thread; from any
 * other thread it posts the box there and blocks until it is done.
 */
#include "platform/qt/QtMessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

#include "platform/qt/UiTranslation.h"

namespace plimbo::platform::qt {
namespace {

MessageResult showHere(const MessageBoxRequest& request) {
    QMessageBox box;
    box.setWindowTitle(uiText(request.caption));
    box.setText(uiText(request.text));
    switch (request.icon) {
        case MessageIcon::Error:
            box.setIcon(QMessageBox::Critical);
            break;
        case MessageIcon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case MessageIcon::None:
            break;
    }
    if (request.buttons == MessageButtons::OkCancel) {
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    if (request.topMost) {
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    }
    // exec() runs a modal loop. Any answer other than Ok, including closing the box, counts as
    // Cancel.
    const int answer = box.exec();
    return answer == QMessageBox::Ok ? MessageResult::Ok : MessageResult::Cancel;
}

}  // namespace

MessageResult QtMessageBox::show(const MessageBoxRequest& request) {
    auto* application = QCoreApplication::instance();
    // A blocking queued call from the application's own thread to itself would never return, so
    // that case shows the box directly.
    if (application == nullptr || QThread::currentThread() == application->thread()) {
        return showHere(request);
    }
    MessageResult result = MessageResult::Cancel;
    // The caller blocks until the lambda has run, so result and request stay valid for it.
    QMetaObject::invokeMethod(
        application, [&] { result = showHere(request); }, Qt::BlockingQueuedConnection);
    return result;
}

}  // namespace plimbo::platform::qt
