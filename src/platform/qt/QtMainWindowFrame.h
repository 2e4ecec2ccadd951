// The frames the character's window shows: the renderer's bottom-up
// premultiplied BGRA bytes as a top-down image, the picture actually put on
// the screen for either way of being transparent, and the window region
// derived from the frame's alpha.
#pragma once

#include <QImage>
#include <QRegion>

#include <cstdint>

namespace plimbo::platform::qt {

// How the window gets its transparency. With a compositing manager the
// pixels' alpha blends with the desktop and only the input region follows
// the alpha; without one the window's shape is cut out of the alpha and the
// pixels inside it show opaque.
enum class QtWindowTransparency { Composited, Shaped };

// Frames larger than this on either side are refused.
inline constexpr int kMaxFrameSide = 16384;

// Alpha from which a pixel belongs to the window's region: any coverage for
// input with a compositor; at least half coverage for a cut-out shape, whose
// edge pixels show without blending.
inline constexpr int kInputAlphaThreshold = 1;
inline constexpr int kShapeAlphaThreshold = 128;

// Copies width x height BGRA pixels given bottom row first into `out` as a
// top-down Format_ARGB32_Premultiplied image (the same bytes on a
// little-endian machine). False, and `out` untouched, for a null pointer or
// a size outside 1..kMaxFrameSide.
bool frameFromBottomUp(const std::uint8_t* bgraBottomUp, int width, int height, QImage& out);

// The picture for the screen: with a compositor every premultiplied channel
// scaled by constantAlpha / 255 (rounded), the way a whole window's opacity
// is applied over its per-pixel alpha; without one the colours
// unpremultiplied and opaque (the shape does the cutting, and there is
// nothing to blend with).
QImage windowPicture(const QImage& frame, std::uint8_t constantAlpha, QtWindowTransparency mode);

// The pixels whose alpha is at least `threshold`, as y-x banded rectangles
// (rows with the same runs share one band).
QRegion alphaRegion(const QImage& frame, int threshold);

// Whether both frames have the same size and the same alpha everywhere.
bool sameAlpha(const QImage& a, const QImage& b);

}  // namespace plimbo::platform::qt
