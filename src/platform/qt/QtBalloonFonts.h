// The balloon's fonts on Qt: a Japanese Gothic face (IPAGothic, else Noto
// Sans CJK JP, else the system's sans serif), 9 points regular for the body
// and 11 points bold for the title, sized in pixels for the screen's
// vertical dots per inch (96 without a screen).
#pragma once

#include <QFont>

#include "platform/BalloonTextMetrics.h"

namespace plimbo::platform::qt {

QFont balloonFont(BalloonFont font);

// Families tried in order before the style-hint fallback.
QStringList balloonFontFamilies();

}  // namespace plimbo::platform::qt
