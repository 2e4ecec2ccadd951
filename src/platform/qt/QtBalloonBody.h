// The balloon body's window: a frameless, translucent tool window that paints
// the last BalloonPicture (white rounded rectangle, black outline, text),
// carries the balloon's timer and reports keys, double clicks and timer
// ticks to the balloon.
#pragma once

#include <QFont>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include "platform/BalloonPicture.h"
#include "platform/BalloonWindowEvents.h"

namespace plimbo::platform::qt {

class QtBalloonBody final : public QWidget {
  public:
    explicit QtBalloonBody(BalloonWindowEvents& events);

    void setPicture(const BalloonPicture& picture);
    const BalloonPicture& picture() const { return picture_; }
    // The rounded body of `picture` alone, without its text, at the
    // picture's size (transparent outside the body; null for no body).
    static QImage bodyImage(const BalloonPicture& picture);
    void restartTimer(int periodMs) { timer_.start(periodMs); }
    // Stops the timer and every report: the balloon is letting go of it.
    void detach();
    // True while a report to the balloon is running (the window must then
    // not be deleted at once).
    bool isReporting() const { return reporting_ > 0; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    template <typename Report>
    void report(Report&& call);

    BalloonWindowEvents* events_;
    BalloonPicture picture_;
    QFont bodyFont_;
    QFont titleFont_;
    QTimer timer_;
    int reporting_ = 0;
};

}  // namespace plimbo::platform::qt
