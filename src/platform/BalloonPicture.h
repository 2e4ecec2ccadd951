// What the balloon body shows: its size and the text lines placed in it. The
// backend paints the white rounded body with its outline and draws the runs
// over it; everything outside the rounded shape stays transparent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/BalloonTextMetrics.h"

namespace plimbo::platform {

struct BalloonTextRun {
    BalloonFont font = BalloonFont::Body;
    int x = 0;  // left edge of the line, pixels from the body's left
    int y = 0;  // top of the line (not the baseline), pixels from the body's top
    std::string utf8;
};

struct BalloonColour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const BalloonColour&) const = default;
};

struct BalloonPicture {
    int width = 0;
    int height = 0;
    // Diameter of the ellipses that round the body's corners.
    int cornerDiameter = 20;
    BalloonColour textColour{2, 2, 2};
    std::vector<BalloonTextRun> runs;  // in drawing order
};

}  // namespace plimbo::platform
