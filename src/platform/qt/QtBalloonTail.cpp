/*
 * Draws the balloon's tail window from a resource bitmap, one of two chosen by side. tailImage
 * turns the bitmap into an image whose background-coloured pixels are transparent, and paintEvent
 * draws the image for the current side.
 */
#include "platform/qt/QtBalloonTail.h"

#include <QPainter>

#include "resources/BalloonTails.h"
#include "resources/ResourceIds.h"

namespace plimbo::platform::qt {

QtBalloonTail::QtBalloonTail() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("balloon"));
    setWindowTitle(QStringLiteral("balloon"));
    setAttribute(Qt::WA_TranslucentBackground);
    // The window is exactly the bitmap's size and cannot be resized.
    setFixedSize(resources::TailBitmap::kSize, resources::TailBitmap::kSize);
}

QImage QtBalloonTail::tailImage(BalloonTailSide side) {
    const resources::TailBitmap* bitmap = resources::balloonTailBitmap(
        side == BalloonTailSide::ToRight ? resources::kTailToRight : resources::kTailToLeft);
    QImage image(resources::TailBitmap::kSize, resources::TailBitmap::kSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // A missing bitmap gives a fully transparent image of the same size.
    if (bitmap == nullptr) {
        return image;
    }
    for (int y = 0; y < resources::TailBitmap::kSize; ++y) {
        for (int x = 0; x < resources::TailBitmap::kSize; ++x) {
            const resources::PaletteColour colour = bitmap->at(x, y);
            if (!(colour == resources::kTailBackground)) {
                image.setPixel(x, y, qRgba(colour.red, colour.green, colour.blue, 255));
            }
        }
    }
    return image;
}

void QtBalloonTail::setSide(BalloonTailSide side) {
    side_ = side;
    update();
}

void QtBalloonTail::paintEvent(QPaintEvent*) {
    // Each side's image is built once, on the first paint, and reused after.
    static const QImage toRight = tailImage(BalloonTailSide::ToRight);
    static const QImage toLeft = tailImage(BalloonTailSide::ToLeft);
    QPainter painter(this);
    // Source mode copies the transparent pixels too, instead of blending over what was there.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, side_ == BalloonTailSide::ToRight ? toRight : toLeft);
}

}  // namespace plimbo::platform::qt
