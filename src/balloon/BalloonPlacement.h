// Where the balloon goes beside the character's window: on the side of the
// window that faces the middle of the screen, its bottom a little below the
// window's top edge, never above the screen's first row.
#pragma once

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

// For a character window whose top left corner is at (x, y) and a body of
// the given size. The horizontal offsets are 0.3 and 0.7 of the window width
// as single-precision factors, added in double precision and truncated.
BalloonPlacement placeBalloon(int x, int y, int balloonWidth, int balloonHeight,
                              const DisplayGeometry& geometry);

}  // namespace plimbo
