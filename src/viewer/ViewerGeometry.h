// Small value blocks that the viewer hands out by reference.
#pragma once

#include <cstdint>

namespace plimbo {

struct WindowPosition {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// Screen size, then the window size: the base size at scale 1 until the first
// window is sized, the current window size from then on.
struct DisplayGeometry {
    std::int32_t screenWidth = 1024;
    std::int32_t screenHeight = 768;
    std::int32_t windowWidth = 240;
    std::int32_t windowHeight = 320;
};

struct ViewTranslation {
    float x = 0.0f;
    float y = 0.0f;
    float z = -200.0f;
};

}  // namespace plimbo
