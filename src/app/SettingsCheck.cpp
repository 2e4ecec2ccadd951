/*
 * Checks two saved settings against what this machine can give. When one cannot work, it resets
 * that setting to its ViewerSettings default and writes one warning line. The size check works out
 * the window sides, and the anti-aliasing check looks for a driver mode with at most the saved
 * sample count. Each function returns whether it changed the settings.
 */
#include "app/SettingsCheck.h"

#include <algorithm>
#include <cmath>

namespace plimbo {
namespace {

// The range 1 .. kMaxWindowSide includes both ends, so a side of 0.5 or a negative side fails.
bool usableSide(double side) {
    return side >= 1.0 && side <= kMaxWindowSide;
}

bool someModeAtMost(std::span<const AntialiasMode> modes, std::int32_t samples) {
    return std::any_of(modes.begin(), modes.end(),
                       [samples](const AntialiasMode& mode) { return mode.samples <= samples; });
}

}  // namespace

bool replaceUnusableSizeFactor(ViewerSettings& settings, PixelSize base, PixelSize screen,
                               std::FILE* warnings) {
    const std::int32_t factor = settings.sizeFactor;
    // Far out of range, the sides would overflow the window size's integers.
    const double scale = static_cast<double>(factor) / 10.0;
    // For example, factor 15 on a 200 x 300 base gives scale 1.5 and largest 450, so windowSizeFor
    // decides the sides. Factor 2000000 gives 60,000,000, which is above the 32768 limit, so the
    // plain product is checked and reported instead.
    const double largest = std::abs(scale) * std::max(base.width, base.height);
    double width = base.width * scale;
    double height = base.height * scale;
    if (largest <= kMaxWindowSide * 2.0) {
        const PixelSize size = windowSizeFor(factor, base, screen);
        width = size.width;
        height = size.height;
    }
    if (usableSide(width) && usableSide(height)) {
        return false;
    }
    const ViewerSettings defaults;
    std::fprintf(warnings,
                 "plimbo: the saved display size \"factor_size\" %d gives a window of %.0f x %.0f "
                 "pixels; using the default %d\n",
                 factor, width, height, defaults.sizeFactor);
    settings.sizeFactor = defaults.sizeFactor;
    return true;
}

bool replaceUnusableAntialias(ViewerSettings& settings, std::span<const AntialiasMode> modes,
                              std::FILE* warnings) {
    const ViewerSettings defaults;
    // The default replaces the saved count only when the saved count fits no mode and the default
    // fits one. With an empty mode list nothing changes.
    if (someModeAtMost(modes, settings.antialiasSamples) ||
        !someModeAtMost(modes, defaults.antialiasSamples)) {
        return false;
    }
    std::fprintf(warnings,
                 "plimbo: the saved anti-aliasing \"factor_aa\" of %d samples is no mode of the "
                 "driver; using the default %d\n",
                 settings.antialiasSamples, defaults.antialiasSamples);
    settings.antialiasSamples = defaults.antialiasSamples;
    return true;
}

}  // namespace plimbo
