#include "render/context/EglSession.h"

#include <EGL/eglext.h>

#include <cstdio>
#include <optional>

namespace plimbo {

namespace {

std::optional<EglDisplay> openDisplay(std::string& error) {
    std::string surfacelessError;
    if (auto display = EglDisplay::open(EglDisplayKind::Surfaceless, surfacelessError)) {
        return display;
    }
    auto display = EglDisplay::open(EglDisplayKind::Default, error);
    if (!display) {
        error = surfacelessError + "; " + error;
    }
    return display;
}

// Any config that desktop OpenGL renders with. Its colour and depth do not
// matter: drawing goes to framebuffer objects, never to the config's buffers.
bool chooseConfig(EGLDisplay display, bool needPbuffer, EGLConfig& config, std::string& error) {
    // clang-format off
    const EGLint attributes[] = {
        EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
        EGL_SURFACE_TYPE, needPbuffer ? EGL_PBUFFER_BIT : EGL_DONT_CARE,
        EGL_RED_SIZE, 8,
        EGL_GREEN_SIZE, 8,
        EGL_BLUE_SIZE, 8,
        EGL_ALPHA_SIZE, 8,
        EGL_NONE,
    };
    // clang-format on
    EGLint count = 0;
    if (eglChooseConfig(display, attributes, &config, 1, &count) != EGL_TRUE) {
        error = EglSession::lastError("eglChooseConfig");
        return false;
    }
    if (count < 1) {
        error = "no EGL config renders desktop OpenGL";
        return false;
    }
    return true;
}

EGLContext createCompatibilityContext(const EglDisplay& display, EGLConfig config,
                                      std::string& error) {
    // The drawing code is fixed-function immediate mode, so a core profile
    // will not do. Without EGL_KHR_create_context (EGL 1.4) the plain
    // request is all there is, and it gives a legacy context.
    const bool canAskProfile = display.hasExtension("EGL_KHR_create_context");
    const EGLint compatibility[] = {
        EGL_CONTEXT_OPENGL_PROFILE_MASK_KHR,
        EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT_KHR,
        EGL_NONE,
    };
    const EGLint plain[] = {EGL_NONE};
    EGLContext context = EGL_NO_CONTEXT;
    if (canAskProfile) {
        context = eglCreateContext(display.handle(), config, EGL_NO_CONTEXT, compatibility);
    }
    // A driver that refuses the profile request may still give a legacy
    // context when asked plainly.
    if (context == EGL_NO_CONTEXT) {
        context = eglCreateContext(display.handle(), config, EGL_NO_CONTEXT, plain);
    }
    if (context == EGL_NO_CONTEXT) {
        error = EglSession::lastError("eglCreateContext");
    }
    return context;
}

}  // namespace

EglSession::EglSession(EglDisplay display, EGLContext context, EGLSurface surface)
    : display_(display), context_(context), surface_(surface) {}

std::string EglSession::lastError(const char* what) {
    const EGLint code = eglGetError();
    char text[160];
    std::snprintf(text, sizeof text, "%s failed (EGL error 0x%04X%s)", what,
                  static_cast<unsigned>(code),
                  code == EGL_BAD_ACCESS ? ": the thread may hold another binding's context" : "");
    return text;
}

EglSession::~EglSession() {
    const EGLDisplay display = display_.handle();
    doneCurrent();
    eglDestroyContext(display, context_);
    if (surface_ != EGL_NO_SURFACE) {
        eglDestroySurface(display, surface_);
    }
}

std::unique_ptr<EglSession> EglSession::open(EglRoute route, std::string& error) {
    const std::optional<EglDisplay> display = openDisplay(error);
    if (!display) {
        return nullptr;
    }
    const EGLDisplay handle = display->handle();
    const bool needPbuffer =
        route == EglRoute::AlwaysPbuffer || !display->hasExtension("EGL_KHR_surfaceless_context");
    if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) {
        error = EglSession::lastError("eglBindAPI(EGL_OPENGL_API)");
        return nullptr;
    }
    EGLConfig config = nullptr;
    if (!chooseConfig(handle, needPbuffer, config, error)) {
        return nullptr;
    }
    const EGLContext context = createCompatibilityContext(*display, config, error);
    if (context == EGL_NO_CONTEXT) {
        return nullptr;
    }
    EGLSurface surface = EGL_NO_SURFACE;
    if (needPbuffer) {
        const EGLint size[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        surface = eglCreatePbufferSurface(handle, config, size);
        if (surface == EGL_NO_SURFACE) {
            error = EglSession::lastError("eglCreatePbufferSurface");
            eglDestroyContext(handle, context);
            return nullptr;
        }
    }
    auto session = std::make_unique<EglSession>(*display, context, surface);
    if (!session->makeCurrent()) {
        error = EglSession::lastError("eglMakeCurrent");
        return nullptr;
    }
    return session;
}

// EGL keeps the bound client API per thread and another library on this
// thread may have switched it, so both calls name desktop OpenGL first.
bool EglSession::makeCurrent() const {
    eglBindAPI(EGL_OPENGL_API);
    return eglMakeCurrent(display_.handle(), surface_, surface_, context_) == EGL_TRUE;
}

void EglSession::doneCurrent() const {
    if (isCurrent()) {
        eglMakeCurrent(display_.handle(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
}

bool EglSession::isCurrent() const {
    eglBindAPI(EGL_OPENGL_API);
    return eglGetCurrentContext() == context_ && eglGetCurrentDisplay() == display_.handle();
}

}  // namespace plimbo
