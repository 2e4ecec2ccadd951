// One desktop OpenGL compatibility-profile context on the shared EGL display,
// current on the calling thread while it draws. It needs no window: it is
// made current without a surface where EGL allows that and on a 1 x 1 pbuffer
// otherwise, so everything it draws goes into framebuffer objects.
#pragma once

#include <EGL/egl.h>

#include <memory>
#include <string>

#include "render/context/EglDisplay.h"
#include "render/context/EglRoute.h"

namespace plimbo {

class EglSession {
  public:
    // A context made current on this thread; null with the reason in
    // `error` when EGL or the driver cannot give one.
    static std::unique_ptr<EglSession> open(EglRoute route, std::string& error);

    // Unbinds the context if it is current on this thread, then destroys it.
    ~EglSession();
    EglSession(const EglSession&) = delete;
    EglSession& operator=(const EglSession&) = delete;

    bool makeCurrent() const;
    // Unbinds the context if it is current on this thread.
    void doneCurrent() const;
    bool isCurrent() const;
    // "<what> failed (EGL error 0x....)" for the calling thread's last EGL
    // error, which it consumes.
    static std::string lastError(const char* what);
    bool usesPbuffer() const { return surface_ != EGL_NO_SURFACE; }

    EglSession(EglDisplay display, EGLContext context, EGLSurface surface);

  private:
    EglDisplay display_;
    EGLContext context_;
    EGLSurface surface_;
};

}  // namespace plimbo
