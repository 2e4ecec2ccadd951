#include "platform/qt/QtMainWindowWidget.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWindow>

namespace plimbo::platform::qt {
namespace {

MouseButton buttonOf(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton:
            return MouseButton::Left;
        case Qt::RightButton:
            return MouseButton::Right;
        case Qt::MiddleButton:
            return MouseButton::Middle;
        default:
            return MouseButton::Other;
    }
}

MouseEvent mouseEventOf(const QMouseEvent& event) {
    const QPoint local = event.position().toPoint();
    const QPoint global = event.globalPosition().toPoint();
    MouseEvent result;
    // Packed positions carry 16 bits per coordinate.
    result.x = static_cast<std::int16_t>(local.x());
    result.y = static_cast<std::int16_t>(local.y());
    result.screen = {global.x(), global.y()};
    result.keyState = keyStateOf(event.buttons(), event.modifiers());
    return result;
}

// Local files of a drop, spelled as the file system has them.
std::vector<std::string> localFiles(const QMimeData& mime) {
    std::vector<std::string> paths;
    if (!mime.hasUrls()) {
        return paths;
    }
    for (const QUrl& url : mime.urls()) {
        if (url.isLocalFile()) {
            const QByteArray path = QFile::encodeName(url.toLocalFile());
            paths.emplace_back(path.constData(), static_cast<std::size_t>(path.size()));
        }
    }
    return paths;
}

// The text of a drop without local files: the first web address of a
// "text/uri-list" (what a link dragged out of a browser or a file manager
// brings), otherwise the plain text.
std::string droppedText(const QMimeData& mime) {
    QString text;
    if (mime.hasUrls()) {
        for (const QUrl& url : mime.urls()) {
            if (url.scheme() == QStringLiteral("http") || url.scheme() == QStringLiteral("https")) {
                text = url.toString(QUrl::FullyEncoded);
                break;
            }
        }
    }
    if (text.isEmpty() && mime.hasText()) {
        text = mime.text();
    }
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

}  // namespace

std::uint32_t keyStateOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    std::uint32_t state = 0;
    if (buttons & Qt::LeftButton) {
        state |= kMkLButton;
    }
    if (buttons & Qt::RightButton) {
        state |= kMkRButton;
    }
    if (buttons & Qt::MiddleButton) {
        state |= kMkMButton;
    }
    if (buttons & Qt::BackButton) {
        state |= kMkXButton1;
    }
    if (buttons & Qt::ForwardButton) {
        state |= kMkXButton2;
    }
    if (modifiers & Qt::ShiftModifier) {
        state |= kMkShift;
    }
    if (modifiers & Qt::ControlModifier) {
        state |= kMkControl;
    }
    return state;
}

int virtualKeyOf(int qtKey) {
    // Qt numbers these keys like the virtual keys: digits and capital letters
    // by their ASCII codes.
    if (qtKey == Qt::Key_Escape) {
        return kVkEscape;
    }
    if (qtKey == Qt::Key_Space || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) ||
        (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)) {
        return qtKey;
    }
    return 0;
}

QtMainWindowWidget::QtMainWindowWidget()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::NoDropShadowWindowHint) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_QuitOnClose, false);
    setAutoFillBackground(false);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
}

QtMainWindowWidget::~QtMainWindowWidget() {
    listener_ = nullptr;
    if (grabbed_) {
        QWidget::releaseMouse();
        QCoreApplication::instance()->removeEventFilter(this);
    }
}

void QtMainWindowWidget::setPicture(QImage picture) {
    picture_ = std::move(picture);
    update();
}

bool QtMainWindowWidget::event(QEvent* event) {
    if (event->type() == QEvent::WinIdChange && onNativeWindowChanged) {
        onNativeWindowChanged();
    }
    if (event->type() == QEvent::WindowBlocked) {
        loseCapture();
    }
    return QWidget::event(event);
}

bool QtMainWindowWidget::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched != this && watched->isWidgetType()) {
        const auto* shown = static_cast<QWidget*>(watched);
        // A grab kept past this point would send the box's or the menu's
        // clicks to us, and the tray icon's after it closed.
        if (shown->isWindow() && (shown->isModal() || shown->windowType() == Qt::Popup)) {
            loseCapture();
        }
    }
    return false;
}

void QtMainWindowWidget::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    // Straight copies: the window's pixels are the picture's, alpha included.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    if (!picture_.isNull()) {
        painter.drawImage(QPoint(0, 0), picture_);
    }
}

void QtMainWindowWidget::pressed(QMouseEvent* event, ClickKind kind) {
    // A press always ends a move the window manager ran: its release may
    // never have reached us.
    if (moving_ == Moving::BySystem) {
        moving_ = Moving::No;
    }
    if (moving_ == Moving::ByWindow) {
        return;
    }
    pressGlobal_ = event->globalPosition().toPoint();
    if (listener_ != nullptr) {
        listener_->mousePressed(buttonOf(event->button()), kind, mouseEventOf(*event));
    }
}

void QtMainWindowWidget::mousePressEvent(QMouseEvent* event) {
    pressed(event, ClickKind::Single);
}

void QtMainWindowWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    pressed(event, ClickKind::Double);
}

void QtMainWindowWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (moving_ != Moving::No) {
        if (event->button() == Qt::LeftButton) {
            moving_ = Moving::No;
            updateGrab();
        }
        return;
    }
    if (listener_ != nullptr) {
        listener_->mouseReleased(buttonOf(event->button()), mouseEventOf(*event));
    }
}

void QtMainWindowWidget::mouseMoveEvent(QMouseEvent* event) {
    if (moving_ == Moving::ByWindow) {
        move(moveOrigin_ + (event->globalPosition().toPoint() - pressGlobal_));
        return;
    }
    if (moving_ == Moving::BySystem) {
        return;
    }
    if (listener_ != nullptr) {
        listener_->mouseMoved(mouseEventOf(*event));
    }
}

void QtMainWindowWidget::leaveEvent(QEvent* /*event*/) {
    if (listener_ != nullptr && moving_ == Moving::No &&
        QGuiApplication::mouseButtons() == Qt::NoButton) {
        listener_->mouseLeft();
    }
}

void QtMainWindowWidget::keyPressEvent(QKeyEvent* event) {
    if (listener_ == nullptr) {
        return;
    }
    listener_->keyPressed(virtualKeyOf(event->key()));
    for (const char32_t character : event->text().toUcs4()) {
        // The listener may have let go of us (a quit tears the window down later).
        if (listener_ == nullptr) {
            break;
        }
        listener_->characterTyped(character);
    }
}

void QtMainWindowWidget::moveEvent(QMoveEvent* event) {
    if (listener_ != nullptr) {
        listener_->windowMoved(event->pos().x(), event->pos().y());
    }
}

void QtMainWindowWidget::showEvent(QShowEvent* /*event*/) {
    // Drawn from the event queue, as a repaint request would be, not from
    // inside the call that showed the window.
    QTimer::singleShot(0, this, [this] {
        if (listener_ != nullptr && isVisible()) {
            listener_->exposed();
        }
    });
}

void QtMainWindowWidget::closeEvent(QCloseEvent* event) {
    // The window stays until its owner destroys it; closing it from outside
    // asks the program to end.
    event->ignore();
    if (listener_ != nullptr) {
        listener_->windowDestroyed();
    }
}

void QtMainWindowWidget::dragEnterEvent(QDragEnterEvent* event) {
    const QMimeData* mime = event->mimeData();
    if (mime != nullptr && (mime->hasUrls() || mime->hasText())) {
        event->acceptProposedAction();
    }
}

void QtMainWindowWidget::dragMoveEvent(QDragMoveEvent* event) {
    const QMimeData* mime = event->mimeData();
    if (mime != nullptr && (mime->hasUrls() || mime->hasText())) {
        event->acceptProposedAction();
    }
}

void QtMainWindowWidget::dropEvent(QDropEvent* event) {
    const QMimeData* mime = event->mimeData();
    if (mime == nullptr) {
        return;
    }
    std::vector<std::string> paths = localFiles(*mime);
    std::string text = paths.empty() ? droppedText(*mime) : std::string();
    if (paths.empty() && text.empty()) {
        return;
    }
    event->acceptProposedAction();
    // Loading can take a while: it runs after the drop has been answered,
    // so the program the files came from is not kept waiting.
    QTimer::singleShot(0, this, [this, paths = std::move(paths), text = std::move(text)] {
        deliverDrop(paths, text);
    });
}

void QtMainWindowWidget::deliverDrop(std::vector<std::string> paths, std::string text) {
    if (listener_ == nullptr) {
        return;
    }
    if (!paths.empty()) {
        listener_->filesDropped(paths);
    } else {
        listener_->textDropped(text);
    }
}

void QtMainWindowWidget::beginMove() {
    QWindow* window = windowHandle();
    if (window != nullptr && window->startSystemMove()) {
        moving_ = Moving::BySystem;
        return;
    }
    moving_ = Moving::ByWindow;
    moveOrigin_ = pos();
    updateGrab();
}

void QtMainWindowWidget::captureMouse() {
    captured_ = true;
    updateGrab();
}

void QtMainWindowWidget::releaseCapturedMouse() {
    captured_ = false;
    updateGrab();
}

void QtMainWindowWidget::updateGrab() {
    const bool wanted = captured_ || moving_ == Moving::ByWindow;
    if (wanted == grabbed_) {
        return;
    }
    grabbed_ = wanted;
    if (wanted) {
        QCoreApplication::instance()->installEventFilter(this);
        grabMouse();
    } else {
        QWidget::releaseMouse();
        QCoreApplication::instance()->removeEventFilter(this);
    }
}

void QtMainWindowWidget::loseCapture() {
    if (!grabbed_) {
        return;
    }
    captured_ = false;
    if (moving_ == Moving::ByWindow) {
        moving_ = Moving::No;
    }
    updateGrab();
    if (listener_ != nullptr) {
        listener_->captureLost();
    }
}

}  // namespace plimbo::platform::qt
