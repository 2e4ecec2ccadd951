/*
 * Owns the balloon's body and tail windows, keeping the tail above the body and the body above its
 * owner. Position, size, picture, side and visibility are set by the caller; on X11 without a
 * compositor each window also gets a bounding shape cut from its image's alpha, reapplied only
 * when it changes. The destructor detaches the body first, and postpones deleting it while one of
 * its reports is still running.
 */
#include "platform/qt/QtBalloonWindows.h"

#include <QWindow>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "platform/qt/QtBalloonBody.h"
#include "platform/qt/QtBalloonTail.h"
#include "platform/qt/QtMainWindowFrame.h"
#include "platform/qt/QtMainWindowX11.h"

namespace plimbo::platform::qt {
namespace {

// X11 window sizes are 16-bit; a bigger balloon is cut, not refused.
constexpr int kLargestSide = 32767;

int windowSide(int length) {
    // A width of 0 becomes 1 and 40000 becomes 32767.
    return std::clamp(length, 1, kLargestSide);
}

void keepAbove(QWidget& widget, QWindow* owner) {
    if (owner != nullptr) {
        widget.winId();  // makes the native window, so its QWindow exists
        if (QWindow* window = widget.windowHandle()) {
            window->setTransientParent(owner);
            return;
        }
    }
    // Fallback when there is no owner, or no native window could be made for the widget.
    widget.setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

// Sets or clears the window's bounding shape when it changed.
void applyShape(QWidget& widget, std::optional<QRegion> wanted, std::optional<QRegion>& applied) {
    // Equal shapes skip the X11 calls; two empty optionals count as equal.
    if (wanted == applied) {
        return;
    }
    const auto window = static_cast<std::uintptr_t>(widget.winId());
    if (wanted) {
        QtMainWindowX11::setShape(window, QtMainWindowX11::Shape::Bounding, *wanted);
    } else {
        QtMainWindowX11::clearShape(window, QtMainWindowX11::Shape::Bounding);
    }
    applied = std::move(wanted);
}

}  // namespace

QtBalloonWindows::QtBalloonWindows(BalloonWindowEvents& events, QWindow* owner)
    : body_(new QtBalloonBody(events)), tail_(new QtBalloonTail()) {
    keepAbove(*body_, owner);
    // Creates the body's native window, so the tail can take it as transient parent.
    body_->winId();
    keepAbove(*tail_, body_->windowHandle());
    body_->hide();
    tail_->hide();
}

QtBalloonWindows::~QtBalloonWindows() {
    if (tail_ != nullptr) {
        tail_->hide();
        delete tail_.data();
    }
    if (body_ != nullptr) {
        body_->detach();
        body_->hide();
        // Torn down from inside one of its own reports (a key that closes the
        // program, say): let Qt delete it once that event is over.
        if (body_->isReporting()) {
            body_->deleteLater();
        } else {
            delete body_.data();
        }
    }
}

void QtBalloonWindows::applyShapes() {
    if (!QtMainWindowX11::available()) {
        return;
    }
    // With a compositor the translucent pixels already show through, so shapes are cleared
    // instead.
    const bool shaped = !QtMainWindowX11::compositorRunning();
    if (body_ != nullptr) {
        std::optional<QRegion> wanted;
        const QImage image = QtBalloonBody::bodyImage(body_->picture());
        // A body too small to draw clears the shape rather than setting an empty one.
        if (shaped && !image.isNull()) {
            wanted = alphaRegion(image, kShapeAlphaThreshold);
        }
        applyShape(*body_, std::move(wanted), bodyShape_);
    }
    if (tail_ != nullptr) {
        std::optional<QRegion> wanted;
        if (shaped) {
            wanted = alphaRegion(QtBalloonTail::tailImage(tail_->side()), kShapeAlphaThreshold);
        }
        applyShape(*tail_, std::move(wanted), tailShape_);
    }
    // Sends the queued shape requests to the X server.
    QtMainWindowX11::flush();
}

void QtBalloonWindows::moveBody(int x, int y) {
    if (body_ != nullptr) {
        body_->move(x, y);
    }
}

void QtBalloonWindows::setBodyGeometry(int x, int y, int width, int height) {
    if (body_ != nullptr) {
        body_->setGeometry(x, y, windowSide(width), windowSide(height));
    }
}

void QtBalloonWindows::moveTail(int x, int y) {
    if (tail_ != nullptr) {
        tail_->move(x, y);
    }
}

void QtBalloonWindows::paintTail(BalloonTailSide side) {
    if (tail_ != nullptr) {
        tail_->setSide(side);
        // A hidden window gets its shape when it is shown, so only a visible one is reshaped here.
        if (tail_->isVisible()) {
            applyShapes();
        }
    }
}

void QtBalloonWindows::paintBody(const BalloonPicture& picture) {
    if (body_ != nullptr) {
        body_->setPicture(picture);
        if (body_->isVisible()) {
            applyShapes();
        }
    }
}

void QtBalloonWindows::showBody() {
    if (body_ != nullptr) {
        // The shape is applied before show, so the window appears already cut.
        applyShapes();
        body_->show();
    }
}

void QtBalloonWindows::showTail() {
    if (tail_ != nullptr) {
        applyShapes();
        tail_->show();
    }
}

void QtBalloonWindows::hideBoth() {
    if (tail_ != nullptr) {
        tail_->hide();
    }
    if (body_ != nullptr) {
        body_->hide();
    }
}

void QtBalloonWindows::restartTimer(std::uint32_t periodMs) {
    if (body_ != nullptr) {
        // Values above int's maximum are cut: 4294967295 becomes 2147483647 ms.
        const auto period = std::min<std::uint32_t>(periodMs, std::numeric_limits<int>::max());
        body_->restartTimer(static_cast<int>(period));
    }
}

}  // namespace plimbo::platform::qt
