// The saved settings the program cannot use, replaced by their defaults at
// start-up so that a bad settings file never keeps the character away: a
// display factor whose window would have a side of 0 or less or above
// kMaxWindowSide pixels, an anti-aliasing sample count below every mode the
// driver offers. Each replacement writes one warning line; the settings
// file itself is left as it is.
#pragma once

#include <cstdio>
#include <span>

#include "app/DisplaySizes.h"
#include "render/context/AntialiasMode.h"
#include "viewer/ViewerSettings.h"

namespace plimbo {

inline constexpr int kMaxWindowSide = 16384;

// The window of `settings.sizeFactor` for a character of `base` size on
// `screen`: when a side is not in 1 .. kMaxWindowSide, the factor becomes
// the default and true is returned.
bool replaceUnusableSizeFactor(ViewerSettings& settings, PixelSize base, PixelSize screen,
                               std::FILE* warnings = stderr);

// When no mode of `modes` has at most `settings.antialiasSamples` samples
// (while one has at most the default's), the count becomes the default and
// true is returned.
bool replaceUnusableAntialias(ViewerSettings& settings, std::span<const AntialiasMode> modes,
                              std::FILE* warnings = stderr);

}  // namespace plimbo
