// Facts about the desktop's monitors: the primary one's size, and where each
// monitor lies on the one desktop that spans them all.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace plimbo::platform {

struct ScreenSize {
    int width = 0;
    int height = 0;
};

// A rectangle in desktop pixels (x to the right, y down); the desktop's
// origin is the top left of the primary monitor on most layouts, so a
// monitor left of or above it has negative coordinates.
struct ScreenRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    std::int64_t right() const { return std::int64_t{left} + width; }   // exclusive
    std::int64_t bottom() const { return std::int64_t{top} + height; }  // exclusive
    bool operator==(const ScreenRect&) const = default;
};

struct Monitor {
    ScreenRect geometry;
    // What panels and docks leave free of the geometry; the geometry itself
    // where the desktop reserves nothing.
    ScreenRect available;
    bool primary = false;

    bool operator==(const Monitor&) const = default;
};

class Screen {
  public:
    virtual ~Screen() = default;
    virtual ScreenSize primarySize() const = 0;

    // Every monitor, the primary one marked. Without a way to tell them
    // apart: the primary monitor alone, at the origin.
    virtual std::vector<Monitor> monitors() const {
        const ScreenSize size = primarySize();
        const ScreenRect whole{0, 0, size.width, size.height};
        return {Monitor{whole, whole, true}};
    }

    // Called on the main thread, between frames, after a monitor was added,
    // removed, moved or resized. One listener; an empty one stops the calls.
    virtual void setChangeListener(std::function<void()> listener) { (void)listener; }
};

}  // namespace plimbo::platform
