/*
 * Measures balloon text with the same fonts the body window draws with, so measured sizes match
 * the painting.
 */
#include "platform/qt/QtBalloonTextMetrics.h"

#include <QFontMetrics>
#include <QString>

#include "platform/qt/QtBalloonFonts.h"

namespace plimbo::platform::qt {

QtBalloonTextMetrics::QtBalloonTextMetrics()
    : bodyFont_(balloonFont(BalloonFont::Body)), titleFont_(balloonFont(BalloonFont::Title)) {}

BalloonTextSize QtBalloonTextMetrics::measure(BalloonFont font, std::string_view utf8) const {
    const QFontMetrics metrics(font == BalloonFont::Title ? titleFont_ : bodyFont_);
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    // Width is the advance of the whole text; height is the font's line height, whatever the text
    // contains.
    return BalloonTextSize{metrics.horizontalAdvance(text), metrics.height()};
}

}  // namespace plimbo::platform::qt
