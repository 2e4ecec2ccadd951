/*
 * Places the character's window among monitors using rectangle arithmetic. placeOnMonitors picks
 * the primary monitor and rejects saved coordinates outside the signed 16-bit range. It then tests
 * whether the saved rectangle overlaps any monitor: if so, monitorOf chooses the home monitor by
 * the window's centre; if not, the primary is used. keptInside then clamps the corner into the
 * home monitor's geometry. Sums are widened to 64 bits so that edges near the 32-bit limits cannot
 * overflow.
 */
#include "viewer/MonitorLayout.h"

#include <algorithm>
#include <limits>

namespace plimbo {
namespace {

using platform::Monitor;
using platform::ScreenRect;

// 64-bit so that left + width / 2 cannot overflow when both are near the 32-bit limit.
struct Point64 {
    std::int64_t x;
    std::int64_t y;
};

Point64 centreOf(const ScreenRect& rect) {
    // Uses integer halves: a 241-wide window at left 0 has its centre at x = 120.
    return {std::int64_t{rect.left} + rect.width / 2, std::int64_t{rect.top} + rect.height / 2};
}

bool holds(const ScreenRect& rect, Point64 point) {
    // Half-open: the right and bottom edges belong to the next pixel, so a centre exactly on a
    // monitor's right edge is held by its neighbour.
    return point.x >= rect.left && point.x < rect.right() && point.y >= rect.top &&
           point.y < rect.bottom();
}

bool overlaps(const ScreenRect& a, const ScreenRect& b) {
    // Strict comparisons: rectangles that only touch along an edge do not overlap.
    return a.left < b.right() && b.left < a.right() && a.top < b.bottom() && b.top < a.bottom();
}

// Squared distance from a point to the nearest pixel of the rectangle; the
// coordinates are 32-bit, so the squares stay far below the 64-bit limit.
std::int64_t squaredDistance(const ScreenRect& rect, Point64 point) {
    // lastX is the rightmost pixel column, and the max keeps it at left for a zero-width
    // rectangle. For a point at x = -10 and a rectangle with left 0, the clamp gives 0, so dx =
    // -10 and 100 is added.
    const std::int64_t lastX = std::max<std::int64_t>(rect.left, rect.right() - 1);
    const std::int64_t lastY = std::max<std::int64_t>(rect.top, rect.bottom() - 1);
    const std::int64_t dx = point.x - std::clamp<std::int64_t>(point.x, rect.left, lastX);
    const std::int64_t dy = point.y - std::clamp<std::int64_t>(point.y, rect.top, lastY);
    return dx * dx + dy * dy;
}

std::int32_t keptBetween(std::int32_t value, std::int64_t low, std::int64_t high) {
    // min before max: when high is below low, as for a window wider than the area, low wins and
    // the window's edge lines up with the area's.
    return static_cast<std::int32_t>(
        std::max<std::int64_t>(std::min<std::int64_t>(value, high), low));
}

bool farOff(std::int32_t coordinate) {
    // Accepts -32768 to 32767, the range of a signed 16-bit word.
    return coordinate > kFarthestCoordinate || coordinate < -kFarthestCoordinate - 1;
}

}  // namespace

const Monitor* monitorOf(std::span<const Monitor> monitors, const ScreenRect& window) {
    const Point64 centre = centreOf(window);
    const Monitor* nearest = nullptr;
    std::int64_t nearestDistance = std::numeric_limits<std::int64_t>::max();
    for (const Monitor& monitor : monitors) {
        // When monitors overlap and more than one holds the centre, the first in the list wins.
        if (holds(monitor.geometry, centre)) {
            return &monitor;
        }
        const std::int64_t distance = squaredDistance(monitor.geometry, centre);
        // Strictly less, so the first of equally near monitors is kept.
        if (distance < nearestDistance) {
            nearestDistance = distance;
            nearest = &monitor;
        }
    }
    return nearest;
}

const Monitor* primaryMonitor(std::span<const Monitor> monitors) {
    const auto primary = std::find_if(monitors.begin(), monitors.end(),
                                      [](const Monitor& monitor) { return monitor.primary; });
    if (primary != monitors.end()) {
        return &*primary;
    }
    // With none marked primary, the first in the list stands in.
    return monitors.empty() ? nullptr : &monitors.front();
}

ScreenRect keptInside(const ScreenRect& window, const ScreenRect& area) {
    ScreenRect kept = window;
    // With an area at left 0 and 1920 wide and a window 240 wide, a saved x of 1800 becomes
    // min(1800, 1680) = 1680.
    kept.left = keptBetween(window.left, area.left, area.right() - window.width);
    kept.top = keptBetween(window.top, area.top, area.bottom() - window.height);
    return kept;
}

WindowPlacement placeOnMonitors(std::int32_t savedX, std::int32_t savedY, std::int32_t width,
                                std::int32_t height, std::span<const Monitor> monitors) {
    const Monitor* primary = primaryMonitor(monitors);
    if (primary == nullptr) {
        // With no monitors there is nothing to measure against, so the saved corner is returned
        // unchanged.
        return {savedX, savedY, SavedPosition::Kept};
    }
    if (farOff(savedX) || farOff(savedY)) {
        // Starts at the primary's corner and is clamped, so a window larger than the monitor still
        // sits at its top left.
        const ScreenRect corner = keptInside(
            {primary->geometry.left, primary->geometry.top, width, height}, primary->geometry);
        return {corner.left, corner.top, SavedPosition::FarOff};
    }
    const ScreenRect saved{savedX, savedY, width, height};
    // Any overlap, even a single pixel, counts. The home is then the monitor that holds the
    // centre, or the one nearest to it, which can differ from the monitor overlapped.
    const bool onSomeMonitor = std::any_of(monitors.begin(), monitors.end(), [&](const Monitor& m) {
        return overlaps(m.geometry, saved);
    });
    // home cannot be null: an overlap implies a non-empty list, and primary was checked above.
    const Monitor* home = onSomeMonitor ? monitorOf(monitors, saved) : primary;
    const ScreenRect kept = keptInside(saved, home->geometry);
    return {kept.left, kept.top,
            onSomeMonitor ? SavedPosition::Kept : SavedPosition::MovedToPrimary};
}

}  // namespace plimbo
