// Line layout of balloon text: splits code-page-932 text into lines, measures
// each in one font and, when asked, records where each line is drawn.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/BalloonPicture.h"
#include "platform/BalloonTextMetrics.h"

namespace plimbo {

// Lines are drawn this far in from the body's left and below their own top.
inline constexpr int kBalloonTextInset = 8;

struct BalloonLayoutResult {
    int widestLine = 0;
    int endY = 0;  // y below the last line
};

// Lays out the first `length` bytes of `text`. A line ends before a line
// feed, before a page mark (backslash then "0"; the "0" may lie just past
// `length`) or at the end; the next line starts after the line feed or the
// mark's backslash (the text is walked by whole characters, so a two-byte
// character's second byte never counts as either). Each line advances y by its height plus a
// quarter of it. With `runs` given, each line is appended to it at (8, y + 8) in UTF-8.
BalloonLayoutResult layoutBalloonLines(std::string_view text, std::size_t length, int startY,
                                       platform::BalloonFont font,
                                       const platform::BalloonTextMetrics& metrics,
                                       std::vector<platform::BalloonTextRun>* runs);

}  // namespace plimbo
