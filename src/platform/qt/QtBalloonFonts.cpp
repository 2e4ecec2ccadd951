/*
 * Builds the balloon's body and title fonts: a family list, a sans serif fallback hint and a pixel
 * size worked out from the point size and the primary screen's vertical logical dots per inch.
 */
#include "platform/qt/QtBalloonFonts.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace plimbo::platform::qt {
namespace {

constexpr double kDefaultDotsPerInch = 96.0;

double verticalDotsPerInch() {
    // Without an application there are no screens to ask.
    if (QGuiApplication::instance() == nullptr) {
        return kDefaultDotsPerInch;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The negated test also sends a NaN reading to the default.
    if (screen == nullptr || !(screen->logicalDotsPerInchY() > 0.0)) {
        return kDefaultDotsPerInch;
    }
    return screen->logicalDotsPerInchY();
}

}  // namespace

QStringList balloonFontFamilies() {
    return {QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans CJK JP")};
}

QFont balloonFont(BalloonFont font) {
    const bool title = font == BalloonFont::Title;
    const int points = title ? kBalloonTitlePointSize : kBalloonBodyPointSize;
    QFont result;
    result.setFamilies(balloonFontFamilies());
    result.setStyleHint(QFont::SansSerif);
    result.setStyleStrategy(QFont::PreferAntialias);
    // The character height in pixels, rounded, as the point size asks for on
    // this screen.
    result.setPixelSize(
        std::max(1, static_cast<int>(std::lround(points * verticalDotsPerInch() / 72.0))));
    result.setWeight(title ? QFont::Bold : QFont::Normal);
    return result;
}

}  // namespace plimbo::platform::qt
