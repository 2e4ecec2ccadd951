// A framebuffer object with its own renderbuffers: RGBA8 colour and, when
// asked for, a 24-bit depth buffer, single-sample or with an exact sample
// count. It is the off-screen stand-in for a window's back buffer. Its GL
// names belong to the context that was current at `create`, which must be
// current again when the target is reset or destroyed.
#pragma once

#include <GL/gl.h>

#include <string>

#include "render/context/GlFunctions.h"

namespace plimbo {

enum class DepthBuffer { None, Depth24 };

class RenderTarget {
  public:
    RenderTarget() = default;
    ~RenderTarget() { reset(); }
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // Builds the target; samples 1 means single-sample storage. Fails, with
    // the reason in `error` and nothing left allocated, when the driver
    // cannot allocate it, would silently use another sample count, or
    // reports the framebuffer incomplete. Leaves GL_FRAMEBUFFER bound to
    // this target on success; a failure may leave it at 0.
    bool create(const GlFunctions& gl, GLsizei width, GLsizei height, GLint samples,
                DepthBuffer depth, std::string& error);
    // Deletes the GL names (the owning context must be current).
    void reset();
    // Drops the names without GL calls, for when the owning context cannot
    // be made current any more; they go with the context.
    void forget();

    // Copies the rectangle at (x, y) of size width x height into the same
    // place of `target`, averaging the samples when this target is
    // multisampled. The scissor test would clip the copy, so it is off for
    // the duration. Leaves both framebuffer bindings at `target`.
    void resolveTo(const RenderTarget& target, GLint x, GLint y, GLsizei width,
                   GLsizei height) const;

    GLuint framebuffer() const { return framebuffer_; }
    GLint samples() const { return samples_; }

  private:
    bool allocate(GLuint renderbuffer, GLenum format, GLsizei width, GLsizei height,
                  std::string& error);

    const GlFunctions* gl_ = nullptr;
    GLuint framebuffer_ = 0;
    GLuint colour_ = 0;
    GLuint depth_ = 0;
    GLint samples_ = 0;
};

}  // namespace plimbo
