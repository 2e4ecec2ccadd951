// Measures balloon text with the fonts the balloon windows draw with.
#pragma once

#include <QFont>

#include "platform/BalloonTextMetrics.h"

namespace plimbo::platform::qt {

class QtBalloonTextMetrics final : public BalloonTextMetrics {
  public:
    // Needs the QGuiApplication; the fonts are chosen once, here.
    QtBalloonTextMetrics();
    BalloonTextSize measure(BalloonFont font, std::string_view utf8) const override;

  private:
    QFont bodyFont_;
    QFont titleFont_;
};

}  // namespace plimbo::platform::qt
