// Text measurement in the balloon's two fonts, so that the balloon's line
// layout runs the same on screen and in headless tests. Texts are UTF-8.
#pragma once

#include <string_view>

namespace plimbo::platform {

// The balloon's fonts: 9 points for the body, 11 points bold for the title,
// both sized for the screen's vertical dots per inch (96 when unknown).
enum class BalloonFont { Body, Title };
inline constexpr int kBalloonBodyPointSize = 9;
inline constexpr int kBalloonTitlePointSize = 11;

struct BalloonTextSize {
    int width = 0;   // pixels of the line's advance
    int height = 0;  // pixels from the font's ascent to its descent
};

class BalloonTextMetrics {
  public:
    virtual ~BalloonTextMetrics() = default;
    // Size of one line of text (no line breaks in it). An empty line is 0 wide
    // and still one font height high.
    virtual BalloonTextSize measure(BalloonFont font, std::string_view utf8) const = 0;
};

}  // namespace plimbo::platform
