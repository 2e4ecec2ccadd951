// The rendering context of the main window: a desktop OpenGL
// compatibility-profile context that draws off screen into a framebuffer of
// the window's size (RGBA8 with a 24-bit depth buffer, optionally
// multisampled), from which each finished frame is read back as
// premultiplied BGRA for the per-pixel-alpha window. Needs no display. Used
// from one thread, the one that draws.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "render/context/EglRoute.h"

namespace plimbo {

class GlContext {
  public:
    explicit GlContext(EglRoute route = EglRoute::Automatic);
    // Releases whatever is still held.
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    // Makes a context whose framebuffer is width x height pixels with the
    // sample count of `pixelFormat` (an AntialiasMode's identifier; 0 or an
    // unknown identifier fails) and leaves it current with that framebuffer
    // bound, replacing an earlier context. On failure the earlier context,
    // if any, stays as it was and current, and the reason goes to the debug
    // log.
    bool create(std::int32_t width, std::int32_t height, std::int32_t pixelFormat);

    // The state set once after creation: current context, unpack alignment
    // 1, viewport (0, 0, width, height) and aspect = width / height. Does
    // nothing without a context.
    void initContextState();

    // Makes the context current on this thread with its framebuffer bound
    // for drawing and reading. False without a context, or while a context
    // of another binding (such as a GLX context of the toolkit) is current
    // on this thread: the GL dispatch library gives a thread to one binding
    // at a time.
    bool makeCurrent();

    // Leaves no context current on this thread (the context and its frame
    // are kept), so that another binding's context can be made current.
    void doneCurrent();

    // Reads the whole frame, resolving multisampling first, as BGRA bytes
    // with rows bottom-up (row 0 is the bottom row) into `bgra`, which must
    // hold exactly width x height x 4 bytes. False, with `bgra` untouched,
    // without a context or for a buffer of another size.
    bool readFrame(std::span<std::uint8_t> bgra);

    // The RGBA bytes of one pixel at column x and row `row` counted from the
    // bottom, after resolving multisampling. A position outside the frame,
    // or no context, reads as (0, 0, 0, 0), the cleared background.
    std::array<std::uint8_t, 4> readPixel(std::int32_t x, std::int32_t row);

    // Unbinds and destroys the context and its framebuffers. Safe to call
    // when nothing is held.
    void release();

    bool isCreated() const { return impl_ != nullptr; }
    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }
    // Samples per pixel of the framebuffer; 0 without a context.
    std::int32_t samples() const;
    // width / height as measured by initContextState; 0 before.
    double aspect() const { return aspect_; }

  private:
    struct Impl;

    EglRoute route_;
    std::unique_ptr<Impl> impl_;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    double aspect_ = 0.0;
};

}  // namespace plimbo
