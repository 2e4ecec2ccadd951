/*
 * Builds a framebuffer from its own renderbuffers. Each allocation must raise no GL error and must
 * get exactly the requested sample count, and then the framebuffer must be complete; any failure
 * deletes every name made so far. gl_ points at the table passed to create, which must outlive the
 * target. reset deletes the names through it and forget then zeroes every field, so a second reset
 * does nothing.
 */
#include "render/context/RenderTarget.h"

#include <cstdio>

namespace plimbo {

namespace {

// snprintf truncates to 95 characters, so a long `what` cuts the message short rather than
// overrunning the buffer.
std::string glFailure(const char* what, GLenum code) {
    char text[96];
    std::snprintf(text, sizeof text, "%s failed (GL error 0x%04X)", what,
                  static_cast<unsigned>(code));
    return text;
}

}  // namespace

// Leaves the renderbuffer bound, and create unbinds it afterwards. It relies on create having
// emptied the error queue, so an older error is not blamed on this storage call.
bool RenderTarget::allocate(GLuint renderbuffer, GLenum format, GLsizei width, GLsizei height,
                            std::string& error) {
    gl_->bindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    if (samples_ > 1) {
        gl_->renderbufferStorageMultisample(GL_RENDERBUFFER, samples_, format, width, height);
    } else {
        gl_->renderbufferStorage(GL_RENDERBUFFER, format, width, height);
    }
    if (const GLenum code = glGetError(); code != GL_NO_ERROR) {
        error = glFailure("renderbuffer storage", code);
        return false;
    }
    // Drivers round an unsupported count up to one they have; such a mode
    // would not be what the user picked, so it is refused instead.
    GLint granted = -1;
    gl_->getRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &granted);
    // Single-sample storage reports 0 samples, so samples_ 1 expects 0. Asking for 6 and being
    // granted 8 fails with "asked for 6 samples, the driver gives 8".
    const GLint expected = samples_ > 1 ? samples_ : 0;
    if (granted != expected) {
        char text[96];
        std::snprintf(text, sizeof text, "asked for %d samples, the driver gives %d",
                      static_cast<int>(expected), static_cast<int>(granted));
        error = text;
        return false;
    }
    return true;
}

bool RenderTarget::create(const GlFunctions& gl, GLsizei width, GLsizei height, GLint samples,
                          DepthBuffer depth, std::string& error) {
    // Frees names from an earlier create through the old table before gl_ is replaced.
    reset();
    gl_ = &gl;
    if (width < 1 || height < 1 || width > gl.maxRenderbufferSize ||
        height > gl.maxRenderbufferSize) {
        error = "framebuffer size out of range";
        return false;
    }
    // One sample is always allowed. More than one needs the multisample entry point and must be
    // within maxSamples.
    if (samples < 1 || (samples > 1 && (!gl.hasMultisample() || samples > gl.maxSamples))) {
        error = "sample count not offered by the driver";
        return false;
    }
    samples_ = samples;
    clearGlErrors();
    gl.genFramebuffers(1, &framebuffer_);
    gl.genRenderbuffers(1, &colour_);
    if (depth == DepthBuffer::Depth24) {
        // Without a depth buffer depth_ stays 0, which the allocation and attachment steps below
        // test.
        gl.genRenderbuffers(1, &depth_);
    }
    // If the colour allocation fails, the depth allocation is skipped, because && short-circuits.
    bool ok = allocate(colour_, GL_RGBA8, width, height, error) &&
              (depth_ == 0 || allocate(depth_, GL_DEPTH_COMPONENT24, width, height, error));
    gl.bindRenderbuffer(GL_RENDERBUFFER, 0);
    if (ok) {
        gl.bindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
        if (depth_ != 0) {
            gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                       depth_);
        }
        if (const GLenum status = gl.checkFramebufferStatus(GL_FRAMEBUFFER);
            status != GL_FRAMEBUFFER_COMPLETE) {
            error = glFailure("framebuffer completeness", status);
            ok = false;
        }
    }
    if (!ok) {
        // Deletes whichever of the three names were generated before the failure.
        reset();
    }
    return ok;
}

// No GL calls, so it is usable when the owning context is gone.
void RenderTarget::forget() {
    framebuffer_ = colour_ = depth_ = 0;
    samples_ = 0;
    gl_ = nullptr;
}

void RenderTarget::resolveTo(const RenderTarget& target, GLint x, GLint y, GLsizei width,
                             GLsizei height) const {
    // Saves the scissor state, so it can be restored exactly after the blit.
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    if (scissor == GL_TRUE) {
        glDisable(GL_SCISSOR_TEST);
    }
    gl_->bindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    gl_->bindFramebuffer(GL_DRAW_FRAMEBUFFER, target.framebuffer_);
    // Source and destination are the same rectangle, and only colour is copied; the depth buffer
    // is never resolved.
    gl_->blitFramebuffer(x, y, x + width, y + height, x, y, x + width, y + height,
                         GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Binding GL_FRAMEBUFFER sets both read and draw to the target, so a following glReadPixels
    // reads the resolved pixels.
    gl_->bindFramebuffer(GL_FRAMEBUFFER, target.framebuffer_);
    if (scissor == GL_TRUE) {
        glEnable(GL_SCISSOR_TEST);
    }
}

void RenderTarget::reset() {
    // Nothing was ever created, or the target was already reset or forgotten.
    if (gl_ == nullptr) {
        return;
    }
    // Deleting a bound framebuffer rebinds 0, as the GL defines.
    if (framebuffer_ != 0) {
        gl_->deleteFramebuffers(1, &framebuffer_);
    }
    if (colour_ != 0) {
        gl_->deleteRenderbuffers(1, &colour_);
    }
    if (depth_ != 0) {
        gl_->deleteRenderbuffers(1, &depth_);
    }
    forget();
}

}  // namespace plimbo
