// The balloon's two windows on Qt: the body and the tail, frameless
// translucent tool windows without taskbar entries, kept above the owner's
// window (as transient windows, or above everything when the owner has no
// Qt window). Sizes are limited to what the window system can map. Without
// a compositing manager on X11 the transparent pixels would show black: the
// windows are then cut to the body's and the tail's shapes instead, as the
// character's window is.
#pragma once

#include <QPointer>
#include <QRegion>

#include <optional>

#include "platform/BalloonWindowEvents.h"
#include "platform/BalloonWindows.h"

class QWindow;

namespace plimbo::platform::qt {

class QtBalloonBody;
class QtBalloonTail;

class QtBalloonWindows final : public BalloonWindows {
  public:
    // `owner` may be null.
    QtBalloonWindows(BalloonWindowEvents& events, QWindow* owner);
    ~QtBalloonWindows() override;
    QtBalloonWindows(const QtBalloonWindows&) = delete;
    QtBalloonWindows& operator=(const QtBalloonWindows&) = delete;

    void moveBody(int x, int y) override;
    void setBodyGeometry(int x, int y, int width, int height) override;
    void moveTail(int x, int y) override;
    void paintTail(BalloonTailSide side) override;
    void paintBody(const BalloonPicture& picture) override;
    void showBody() override;
    void showTail() override;
    void hideBoth() override;
    void restartTimer(std::uint32_t periodMs) override;

  private:
    // Cuts both windows to their shapes, or lets them be whole again, as
    // a compositing manager runs or not.
    void applyShapes();

    QPointer<QtBalloonBody> body_;
    QPointer<QtBalloonTail> tail_;
    // The shapes last set (nothing: the window is whole).
    std::optional<QRegion> bodyShape_;
    std::optional<QRegion> tailShape_;
};

}  // namespace plimbo::platform::qt
