// One anti-aliasing choice of the anti-aliasing submenu: a sample count the
// OpenGL driver really renders with, the identifier to hand to
// GlContext::create for it, and its menu label.
#pragma once

#include <cstdint>
#include <string>

namespace plimbo {

struct AntialiasMode {
    // Samples per pixel; 1 for the plain single-sample mode.
    std::int32_t samples = 1;
    // Identifier of the mode for GlContext::create; never 0, which callers
    // use for "no mode chosen".
    std::int32_t pixelFormat = 0;
    // Decimal samples followed by "倍", UTF-8 (for example "4倍").
    std::string name;
};

}  // namespace plimbo
