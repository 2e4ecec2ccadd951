// The rendering context of the main window with what belongs to it: the
// drawing surface's size and aspect, the window it serves, the off-screen GL
// context and the read-back buffer that carries each frame to the window.
#pragma once

#include <cstdint>
#include <vector>

#include "render/context/GlContext.h"

namespace plimbo::platform {
class WindowHandle;
}

namespace plimbo {

struct GlContextRecord {
    // Width / height as measured when the context state was set up.
    double aspect = 0.0;
    // Size of the drawing surface in pixels: the window size.
    std::int32_t width = 0;
    std::int32_t height = 0;
    // The window the context was made for; null before createContext.
    platform::WindowHandle* window = nullptr;
    // Set by createContext even when making the context fails, cleared by
    // releaseContext: the context is bound to a window.
    bool bound = false;
    // Counts the contexts made for this record (createContext, failed ones
    // included): a frame drawn for an earlier one says nothing about what
    // the window of a new one shows.
    std::uint32_t generation = 0;
    GlContext context;
    // The finished frame as read back: width x height pixels of blue, green,
    // red, alpha, premultiplied, rows bottom to top. Sized with the context.
    std::vector<std::uint8_t> frameBytes;

    // Whether GL calls can be made: a context exists. Every GL path of the
    // renderer is skipped without one.
    bool hasContext() const { return context.isCreated(); }
};

}  // namespace plimbo
