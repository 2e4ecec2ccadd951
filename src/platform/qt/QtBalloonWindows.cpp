#include "platform/qt/QtBalloonWindows.h"

#include <QWindow>

#include <algorithm>
#include <limits>

#include "platform/qt/QtBalloonBody.h"
#include "platform/qt/QtBalloonTail.h"

namespace plimbo::platform::qt {
namespace {

// X11 window sizes are 16-bit; a bigger balloon is cut, not refused.
constexpr int kLargestSide = 32767;

int windowSide(int length) {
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
    widget.setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

}  // namespace

QtBalloonWindows::QtBalloonWindows(BalloonWindowEvents& events, QWindow* owner)
    : body_(new QtBalloonBody(events)), tail_(new QtBalloonTail()) {
    keepAbove(*body_, owner);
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
    }
}

void QtBalloonWindows::paintBody(const BalloonPicture& picture) {
    if (body_ != nullptr) {
        body_->setPicture(picture);
    }
}

void QtBalloonWindows::showBody() {
    if (body_ != nullptr) {
        body_->show();
    }
}

void QtBalloonWindows::showTail() {
    if (tail_ != nullptr) {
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
        const auto period = std::min<std::uint32_t>(periodMs, std::numeric_limits<int>::max());
        body_->restartTimer(static_cast<int>(period));
    }
}

}  // namespace plimbo::platform::qt
