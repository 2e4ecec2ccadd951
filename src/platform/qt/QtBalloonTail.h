// The balloon tail's window: a 32 x 32 frameless, translucent tool window
// showing bitmap 109 or 110 with its green background left transparent.
#pragma once

#include <QImage>
#include <QWidget>

#include "platform/BalloonWindows.h"

namespace plimbo::platform::qt {

class QtBalloonTail final : public QWidget {
  public:
    QtBalloonTail();
    void setSide(BalloonTailSide side);
    BalloonTailSide side() const { return side_; }

    // The tail bitmap as an image with straight alpha: the background is
    // fully transparent, every other pixel opaque.
    static QImage tailImage(BalloonTailSide side);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    BalloonTailSide side_ = BalloonTailSide::ToLeft;
};

}  // namespace plimbo::platform::qt
