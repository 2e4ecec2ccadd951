// The window sizes the user can choose: multiples of the base size that fit
// the screen, and the size that fills the screen keeping the aspect ratio.
#pragma once

#include <string>
#include <vector>

namespace plimbo {

struct DisplaySize {
    float scale = 0.0f;  // 0 means: fit the screen
    std::string label;   // UTF-8, for the size menu
};

struct PixelSize {
    int width = 0;
    int height = 0;
    bool operator==(const PixelSize&) const = default;
};

// The largest size with the base's aspect ratio that fits the screen.
PixelSize fitToScreen(PixelSize base, PixelSize screen);

// Scales 0.5, 1, 1.5, 2, 3 ... 8 while both sides stay below the screen's,
// then the fit entry, e.g. for 240 x 320 on 1024 x 768: 0.5倍(120×160),
// 1倍(240×320), 1.5倍(360×480), 2倍(480×640), 画面いっぱい(576×768).
std::vector<DisplaySize> buildDisplaySizes(PixelSize base, PixelSize screen);

// The window size for a sizeFactor setting (tenths of the scale; 0 fits).
PixelSize windowSizeFor(int sizeFactor, PixelSize base, PixelSize screen);

}  // namespace plimbo
