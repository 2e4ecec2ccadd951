/*
 * Derives window sizes from a base size and the screen size. screenRatios gives each axis's
 * screen-to-base ratio. fitToScreen scales both sides by the smaller ratio, so one side matches
 * the screen. buildDisplaySizes lists the fixed scales that fit and then the fit entry, and
 * windowSizeFor turns a stored setting back into pixels.
 */
#include "app/DisplaySizes.h"

#include <cmath>

#include "viewer/Decimal.h"

namespace plimbo {
namespace {

struct Ratios {
    float width;
    float height;
};

Ratios screenRatios(PixelSize base, PixelSize screen) {
    // Single precision, as the sizes always were computed.
    const float rw = base.width != 0 ? static_cast<float>(screen.width) / base.width : 0.0f;
    const float rh = base.height != 0 ? static_cast<float>(screen.height) / base.height : 0.0f;
    return {rw, rh};
}

}  // namespace

PixelSize fitToScreen(PixelSize base, PixelSize screen) {
    const Ratios r = screenRatios(base, screen);
    // For 240×320 on 1024×768, rw is about 4.27 and rh is 2.4; rh is not larger, so the result is
    // 240 × 2.4 = 576 by 768.
    if (r.height > r.width) {
        return {screen.width, static_cast<int>(static_cast<float>(base.height) * r.width)};
    }
    return {static_cast<int>(static_cast<float>(base.width) * r.height), screen.height};
}

std::vector<DisplaySize> buildDisplaySizes(PixelSize base, PixelSize screen) {
    std::vector<DisplaySize> sizes;
    for (const float scale : {0.5f, 1.0f, 1.5f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f}) {
        const int width = static_cast<int>(static_cast<float>(base.width) * scale);
        // The scales only rise, so once a side reaches the screen's size no later scale can fit; a
        // side equal to the screen's also stops the list.
        if (width >= screen.width) {
            break;
        }
        const int height = static_cast<int>(scale * static_cast<float>(base.height));
        if (height >= screen.height) {
            break;
        }
        sizes.push_back({scale, formatDecimal(scale) + "倍(" + std::to_string(width) + "×" +
                                    std::to_string(height) + ")"});
    }
    // The fit entry is always appended, even when no scale fits.
    const PixelSize fit = fitToScreen(base, screen);
    sizes.push_back({0.0f, "画面いっぱい(" + std::to_string(fit.width) + "×" +
                               std::to_string(fit.height) + ")"});
    return sizes;
}

PixelSize windowSizeFor(int sizeFactor, PixelSize base, PixelSize screen) {
    const float scale = static_cast<float>(sizeFactor) / 10.0f;
    // Setting 15 gives scale 1.5; 0 selects the fit size.
    if (std::fabs(scale) < 1e-6f) {
        return fitToScreen(base, screen);
    }
    return {static_cast<int>(static_cast<float>(base.width) * scale),
            static_cast<int>(scale * static_cast<float>(base.height))};
}

}  // namespace plimbo
