// Where the balloon goes beside the character's window: on the side of the
// window that faces the middle of the character's monitor, its bottom a
// little below the window's top edge, and the whole balloon inside the
// monitor's free area, with the tail still pointing at the character.
#pragma once

#include "platform/Screen.h"
#include "viewer/ViewerGeometry.h"

namespace plimbo {

inline constexpr int kBalloonTailSize = 32;

struct BalloonPlacement {
    bool onRightHalf = false;  // the character stands in the right half: balloon on its left
    int bodyX = 0;
    int bodyY = 0;
    int tailX = 0;
    int tailY = 0;  // the tail's top row overlaps the body's bottom row
};

// For a character window whose top left corner is at (x, y), of the
// geometry's window size, a body of the given size and `area`, the free part
// of the character's monitor. The side: the right half when
// x >= area's left + (area's width - window width) / 2. The body's x: 0.3
// (right half) or 0.7 of the window width from x, as single-precision
// factors added in double precision and truncated. Its y: y + window
// height / 8 - balloon height, but below the area's first row. Then the body
// is pulled inside the area (its left and top edges win when it is larger);
// the tail keeps its place beside the character, moved only as far as it
// must to stay under the body.
BalloonPlacement placeBalloon(int x, int y, int balloonWidth, int balloonHeight,
                              const DisplayGeometry& geometry, const platform::ScreenRect& area);

// On one screen of the geometry's screen size at the origin.
BalloonPlacement placeBalloon(int x, int y, int balloonWidth, int balloonHeight,
                              const DisplayGeometry& geometry);

}  // namespace plimbo
