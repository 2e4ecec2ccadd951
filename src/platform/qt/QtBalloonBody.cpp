/*
 * Draws the balloon's body window and passes its input and timer ticks to a BalloonWindowEvents.
 * Each event is sent through report, which does nothing after detach and counts nesting so the
 * owner can tell whether it is being torn down from inside a report. A paint clears the window,
 * draws the rounded body and the text runs of the last picture, then sends balloonPainted.
 */
#include "platform/qt/QtBalloonBody.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "platform/qt/QtBalloonFonts.h"

namespace plimbo::platform::qt {
namespace {

// Qt's key codes for these keys equal the classic virtual-key numbers.
int virtualKeyOf(int qtKey) {
    // Any key not handled here reads as 0; Qt::Key_A gives 0x41.
    if (qtKey == Qt::Key_Escape) {
        return 0x1B;
    }
    if (qtKey == Qt::Key_Space || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) ||
        (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)) {
        return qtKey;
    }
    return 0;
}

// The white rounded rectangle with its black outline.
void paintBody(QPainter& painter, const BalloonPicture& picture) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(Qt::black, 1.0));
    painter.setBrush(Qt::white);
    // Half-pixel inset puts the one-pixel outline on whole pixels.
    const double radius = picture.cornerDiameter / 2.0;
    // For a 100 x 40 picture the outline runs from 0.5 to 99.5 across and 0.5 to 39.5 down.
    painter.drawRoundedRect(QRectF(0.5, 0.5, picture.width - 1.0, picture.height - 1.0), radius,
                            radius);
}

}  // namespace

QImage QtBalloonBody::bodyImage(const BalloonPicture& picture) {
    // A picture 1 pixel or less in either direction has no body, and a null image is returned.
    if (picture.width <= 1 || picture.height <= 1) {
        return {};
    }
    QImage image(picture.width, picture.height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintBody(painter, picture);
    return image;
}

QtBalloonBody::QtBalloonBody(BalloonWindowEvents& events)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint),
      events_(&events),
      bodyFont_(balloonFont(BalloonFont::Body)),
      titleFont_(balloonFont(BalloonFont::Title)) {
    setObjectName(QStringLiteral("message"));
    setWindowTitle(QStringLiteral("message"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Strong focus lets the window take keyboard focus, so keyPressEvent is reached.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::ArrowCursor);
    // A placeholder size until the balloon sets the real geometry.
    resize(10, 10);
    // Each timer tick becomes a balloonTimer report, which stops once detach runs.
    connect(&timer_, &QTimer::timeout, this,
            [this] { report([](BalloonWindowEvents& to) { to.balloonTimer(); }); });
}

template <typename Report>
void QtBalloonBody::report(Report&& call) {
    if (events_ == nullptr) {
        return;
    }
    // The counter, not a flag, stays right when a report leads to another event being handled
    // inside it.
    ++reporting_;
    call(*events_);
    --reporting_;
}

void QtBalloonBody::setPicture(const BalloonPicture& picture) {
    picture_ = picture;
    // Only schedules a repaint; paintEvent draws the picture.
    update();
}

void QtBalloonBody::detach() {
    timer_.stop();
    // Later reports become no-ops, so the balloon may go away while this window still exists.
    events_ = nullptr;
}

void QtBalloonBody::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Source mode writes transparent pixels instead of blending, clearing what the last paint
    // left.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (picture_.width > 1 && picture_.height > 1) {
        paintBody(painter, picture_);
    }
    painter.setPen(
        QColor(picture_.textColour.red, picture_.textColour.green, picture_.textColour.blue));
    for (const BalloonTextRun& run : picture_.runs) {
        const QFont& font = run.font == BalloonFont::Title ? titleFont_ : bodyFont_;
        painter.setFont(font);
        const QFontMetrics metrics(font);
        // run.y is the top of the line; adding the ascent moves it to the baseline drawText wants.
        painter.drawText(
            QPointF(run.x, run.y + metrics.ascent()),
            QString::fromUtf8(run.utf8.data(), static_cast<qsizetype>(run.utf8.size())));
    }
    report([](BalloonWindowEvents& to) { to.balloonPainted(); });
}

void QtBalloonBody::keyPressEvent(QKeyEvent* event) {
    BalloonKeyEvent down;
    down.kind = BalloonKeyEvent::Kind::KeyDown;
    down.virtualKey = virtualKeyOf(event->key());
    report([&](BalloonWindowEvents& to) { to.balloonKey(down); });
    // One KeyDown goes first, then one Character per code point of the key's text; a key without
    // text sends only the KeyDown.
    for (const char32_t character : event->text().toUcs4()) {
        BalloonKeyEvent typed;
        typed.kind = BalloonKeyEvent::Kind::Character;
        typed.character = character;
        report([&](BalloonWindowEvents& to) { to.balloonKey(typed); });
    }
    // Accepted so the key does not go on to a parent.
    event->accept();
}

void QtBalloonBody::mouseDoubleClickEvent(QMouseEvent* event) {
    // Other buttons send no report but still reach QWidget's handler.
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
        const BalloonMouseButton button = event->button() == Qt::LeftButton
                                              ? BalloonMouseButton::Left
                                              : BalloonMouseButton::Right;
        report([&](BalloonWindowEvents& to) { to.balloonDoubleClicked(button); });
    }
    QWidget::mouseDoubleClickEvent(event);
}

}  // namespace plimbo::platform::qt
