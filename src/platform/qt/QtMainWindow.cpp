/*
 * Drives the character's native window through a QtMainWindowWidget. Each presented frame is
 * copied into the spare image, compared by alpha with the last frame, and turned into the picture
 * the widget paints. The way of being transparent is either fixed at construction or checked
 * against the compositing manager, at most once per kCompositorCheckMs unless forced; a change
 * rebuilds picture and region at once. The alpha region is recomputed only when the alpha differs,
 * and applyRegion puts it on the X11 window as bounding shape (Shaped) or input shape
 * (Composited). Class and region are applied again whenever the widget reports a new native
 * window.
 */
#include "platform/qt/QtMainWindow.h"

#include <QCursor>
#include <QGuiApplication>
#include <QStyleHints>
#include <QWindow>

#include <chrono>

#include "platform/DebugLog.h"
#include "platform/qt/QtMainWindowWidget.h"
#include "platform/qt/QtMainWindowX11.h"

namespace plimbo::platform::qt {
namespace {

// Milliseconds cut to 32 bits, so the value wraps; only differences of two readings are
// meaningful.
std::uint32_t monotonicMs() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

// Keeps a side within 1..kMaxFrameSide: 0 or -5 becomes 1, 20000 becomes 16384.
int clampedSide(int value) {
    return value < 1 ? 1 : (value > kMaxFrameSide ? kMaxFrameSide : value);
}

}  // namespace

QtMainWindow::QtMainWindow(const MainWindowOptions& options, MainWindowListener& listener,
                           std::optional<QtWindowTransparency> transparency)
    : listener_(&listener),
      widget_(std::make_unique<QtMainWindowWidget>()),
      className_(QByteArray::fromStdString(options.className)),
      fixedTransparency_(transparency) {
    widget_->setWindowTitle(QString::fromStdString(options.title));
    widget_->setObjectName(QString::fromLatin1(className_));
    widget_->setGeometry(options.x, options.y, clampedSide(options.width),
                         clampedSide(options.height));
    // A new native window starts without the class and the shape, so both are set on it again.
    widget_->onNativeWindowChanged = [this] {
        applyNativeState();
        applyRegion();
    };
    // Forced, so the mode is settled before the first region is applied below.
    checkTransparency(true);
    // Makes the native window now, hidden, so that its class and its (still
    // empty) region are in place before it is first shown.
    widget_->winId();
    applyNativeState();
    applyRegion();
    widget_->setListener(listener_);
}

QtMainWindow::~QtMainWindow() {
    // Detached first, so events raised by hiding reach no listener; windowDestroyed is then
    // reported once, from here.
    widget_->setListener(nullptr);
    widget_->hide();
    listener_->windowDestroyed();
    widget_.reset();
}

QWidget* QtMainWindow::widget() const {
    return widget_.get();
}

void QtMainWindow::setTitle(const std::string& utf8) {
    widget_->setWindowTitle(QString::fromStdString(utf8));
}

void QtMainWindow::applyNativeState() {
    const auto window = static_cast<std::uintptr_t>(widget_->winId());
    QtMainWindowX11::setWindowClass(window, className_);
}

// Asks the compositing manager directly each time instead of reading the cached transparency_; off
// X11 translucency is assumed.
bool QtMainWindow::showsTranslucency() const {
    if (fixedTransparency_) {
        return *fixedTransparency_ == QtWindowTransparency::Composited;
    }
    return !QtMainWindowX11::available() || QtMainWindowX11::compositorRunning();
}

void QtMainWindow::checkTransparency(bool force) {
    if (fixedTransparency_) {
        transparency_ = *fixedTransparency_;
        return;
    }
    if (!QtMainWindowX11::available()) {
        transparency_ = QtWindowTransparency::Composited;
        return;
    }
    const std::uint32_t now = monotonicMs();
    // Unforced checks run at most once per kCompositorCheckMs; the unsigned difference stays
    // correct across the 32-bit wrap of monotonicMs.
    if (!force && checkedOnce_ && now - lastCompositorCheck_ < kCompositorCheckMs) {
        return;
    }
    checkedOnce_ = true;
    lastCompositorCheck_ = now;
    const QtWindowTransparency found = QtMainWindowX11::compositorRunning()
                                           ? QtWindowTransparency::Composited
                                           : QtWindowTransparency::Shaped;
    // An unforced check finding the same mode stops here; a forced one always rebuilds picture and
    // region.
    if (found == transparency_ && !force) {
        return;
    }
    debugLog("main window: %s\n", found == QtWindowTransparency::Composited
                                      ? "compositing manager found, input region from alpha"
                                      : "no compositing manager, window shaped from alpha");
    transparency_ = found;
    // At construction there is no frame yet, so only the empty region is applied.
    if (!frame_.isNull()) {
        widget_->setPicture(windowPicture(frame_, constantAlpha_, transparency_));
    }
    updateRegion();
}

void QtMainWindow::updateRegion() {
    // Shaped takes alpha 128 and up, since edge pixels inside the shape show opaque; Composited
    // takes any alpha from 1 for input.
    region_ =
        alphaRegion(frame_, transparency_ == QtWindowTransparency::Shaped ? kShapeAlphaThreshold
                                                                          : kInputAlphaThreshold);
    ++regionUpdates_;
    applyRegion();
}

void QtMainWindow::applyRegion() {
    const auto window = static_cast<std::uintptr_t>(widget_->winId());
    // Only one shape is in force at a time: the other one is cleared, so switching modes leaves no
    // earlier shape behind.
    if (transparency_ == QtWindowTransparency::Shaped) {
        QtMainWindowX11::clearShape(window, QtMainWindowX11::Shape::Input);
        QtMainWindowX11::setShape(window, QtMainWindowX11::Shape::Bounding, region_);
    } else {
        QtMainWindowX11::clearShape(window, QtMainWindowX11::Shape::Bounding);
        QtMainWindowX11::setShape(window, QtMainWindowX11::Shape::Input, region_);
    }
    QtMainWindowX11::flush();
}

void QtMainWindow::present(const std::uint8_t* bgraBottomUp, int width, int height,
                           std::uint8_t constantAlpha) {
    // Into the frame before last: once the widget shows the new picture
    // nothing else holds it, and it is written over in place.
    if (!frameFromBottomUp(bgraBottomUp, width, height, spare_)) {
        if (!refusedFrameReported_) {
            refusedFrameReported_ = true;
            debugLog("main window: frame of %d x %d refused\n", width, height);
        }
        return;
    }
    // Compared before the swap, while spare_ holds the new frame and frame_ the previous one.
    const bool alphaChanged = !sameAlpha(spare_, frame_);
    // The previous frame becomes spare_ and is written over by the next present.
    std::swap(frame_, spare_);
    constantAlpha_ = constantAlpha;
    const QtWindowTransparency before = transparency_;
    checkTransparency(false);
    if (transparency_ != before) {
        return;  // picture and region are new already
    }
    widget_->setPicture(windowPicture(frame_, constantAlpha_, transparency_));
    // Frames that change only colours, with the same silhouette, keep the existing region.
    if (alphaChanged) {
        updateRegion();
    }
}

void QtMainWindow::show() {
    // The skip-taskbar property goes on the native window, which winId() creates if it does not
    // exist yet.
    QtMainWindowX11::setSkipTaskbar(static_cast<std::uintptr_t>(widget_->winId()));
    widget_->show();
    widget_->activateWindow();
}

void QtMainWindow::hide() {
    widget_->hide();
}

bool QtMainWindow::isVisible() const {
    return widget_->isVisible();
}

void QtMainWindow::move(int x, int y) {
    widget_->move(x, y);
}

WindowRect QtMainWindow::frameRect() const {
    const QRect frame = widget_->frameGeometry();
    // WindowRect holds right and bottom as x + width and y + height: a 100 x 50 frame at (10, 20)
    // gives {10, 20, 110, 70}.
    return WindowRect{frame.x(), frame.y(), frame.x() + frame.width(), frame.y() + frame.height()};
}

void QtMainWindow::raise() {
    widget_->raise();
}

void QtMainWindow::setStaysOnTop(bool onTop) {
    // On the native window: changing the widget's flags would hide the
    // window and make a new native one.
    if (QWindow* window = widget_->windowHandle()) {
        window->setFlag(Qt::WindowStaysOnTopHint, onTop);
    } else {
        widget_->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    }
}

void QtMainWindow::captureMouse() {
    widget_->captureMouse();
}

void QtMainWindow::releaseMouse() {
    widget_->releaseCapturedMouse();
}

void QtMainWindow::beginMove() {
    widget_->beginMove();
}

std::uint32_t QtMainWindow::doubleClickTimeMs() const {
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    // A zero or negative interval from the style hints is reported as 0.
    return interval > 0 ? static_cast<std::uint32_t>(interval) : 0u;
}

ScreenPoint QtMainWindow::cursorPosition() const {
    // Global position in device pixels, the same units as the window's geometry since high-DPI
    // scaling is off.
    const QPoint position = QCursor::pos();
    return ScreenPoint{position.x(), position.y()};
}

}  // namespace plimbo::platform::qt
