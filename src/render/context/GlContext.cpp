#include "render/context/GlContext.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <string>
#include <utility>

#include "platform/DebugLog.h"
#include "render/context/EglSession.h"
#include "render/context/GlFunctions.h"
#include "render/context/RenderTarget.h"

namespace plimbo {

namespace {

// Far above any screen; keeps a bad window size from asking the driver for
// gigabytes of multisample storage.
constexpr std::int32_t kMaxDimension = 8192;

// The renderer never touches the pack state, but a read must not depend on
// it: with these values rows are tightly packed, width x 4 bytes each.
void setTightPacking() {
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
}

}  // namespace

struct GlContext::Impl {
    std::unique_ptr<EglSession> session;
    GlFunctions gl;
    // What the frame is drawn into, multisampled or not.
    RenderTarget draw;
    // The single-sample copy a multisampled frame is read from.
    RenderTarget resolved;

    Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    ~Impl() {
        if (session != nullptr && session->makeCurrent()) {
            resolved.reset();
            draw.reset();
        } else {
            resolved.forget();
            draw.forget();
        }
    }

    bool multisampled() const { return draw.samples() > 1; }

    // The framebuffer whose single-sample pixels hold the given rectangle
    // of the finished frame, bound for reading.
    const RenderTarget& readable(GLint x, GLint y, GLsizei width, GLsizei height) const {
        if (!multisampled()) {
            gl.bindFramebuffer(GL_READ_FRAMEBUFFER, draw.framebuffer());
            return draw;
        }
        draw.resolveTo(resolved, x, y, width, height);
        return resolved;
    }

    // Drawing goes on into the draw target after a read.
    void bindForDrawing() const { gl.bindFramebuffer(GL_FRAMEBUFFER, draw.framebuffer()); }
};

GlContext::GlContext(EglRoute route) : route_(route) {}

GlContext::~GlContext() {
    release();
}

bool GlContext::create(std::int32_t width, std::int32_t height, std::int32_t pixelFormat) {
    // The identifier of a mode is its sample count; 0 means none chosen.
    const std::int32_t samples = pixelFormat;
    std::string error;
    auto impl = std::make_unique<Impl>();
    if (width < 1 || height < 1 || width > kMaxDimension || height > kMaxDimension) {
        error = "frame size out of range";
    } else if (samples < 1) {
        error = "no pixel format chosen";
    } else {
        impl->session = EglSession::open(route_, error);
    }
    const bool made =
        impl->session != nullptr && impl->gl.load(error) &&
        impl->draw.create(impl->gl, width, height, samples, DepthBuffer::Depth24, error) &&
        (samples == 1 ||
         impl->resolved.create(impl->gl, width, height, 1, DepthBuffer::None, error));
    if (!made) {
        platform::debugLog("GlContext: %dx%d, pixel format %d: %s\n", width, height, pixelFormat,
                           error.c_str());
        impl.reset();
        // The attempt switched contexts; an earlier context stays in use.
        makeCurrent();
        return false;
    }
    // Dropping the earlier context unbinds it, so the new one is made
    // current again afterwards.
    std::unique_ptr<Impl> earlier = std::exchange(impl_, std::move(impl));
    earlier.reset();
    width_ = width;
    height_ = height;
    aspect_ = 0.0;
    // A context first made current on a window starts with a viewport of
    // the window's size; without a surface it would start at 0 x 0.
    if (makeCurrent()) {
        glViewport(0, 0, width, height);
    }
    return true;
}

void GlContext::initContextState() {
    if (!makeCurrent()) {
        return;
    }
    aspect_ = static_cast<double>(width_) / static_cast<double>(height_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glViewport(0, 0, width_, height_);
}

bool GlContext::makeCurrent() {
    if (impl_ == nullptr) {
        return false;
    }
    if (!impl_->session->makeCurrent()) {
        platform::debugLog("GlContext: %s\n", EglSession::lastError("eglMakeCurrent").c_str());
        return false;
    }
    impl_->bindForDrawing();
    return true;
}

void GlContext::doneCurrent() {
    if (impl_ != nullptr) {
        impl_->session->doneCurrent();
    }
}

bool GlContext::readFrame(std::span<std::uint8_t> bgra) {
    const std::size_t expected =
        static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4;
    if (impl_ == nullptr || bgra.size() != expected || !makeCurrent()) {
        return false;
    }
    impl_->readable(0, 0, width_, height_);
    setTightPacking();
    glReadPixels(0, 0, width_, height_, GL_BGRA, GL_UNSIGNED_BYTE, bgra.data());
    impl_->bindForDrawing();
    return true;
}

std::array<std::uint8_t, 4> GlContext::readPixel(std::int32_t x, std::int32_t row) {
    std::array<std::uint8_t, 4> rgba{};
    if (x < 0 || row < 0 || x >= width_ || row >= height_ || !makeCurrent()) {
        return rgba;
    }
    impl_->readable(x, row, 1, 1);
    setTightPacking();
    glReadPixels(x, row, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    impl_->bindForDrawing();
    return rgba;
}

void GlContext::release() {
    impl_.reset();
    width_ = 0;
    height_ = 0;
    aspect_ = 0.0;
}

std::int32_t GlContext::samples() const {
    return impl_ == nullptr ? 0 : impl_->draw.samples();
}

}  // namespace plimbo
