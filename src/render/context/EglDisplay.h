// The EGL display that every off-screen context of the process shares. EGL
// initialises a display once per process and eglTerminate ends it for every
// user, so the display is reference-counted here and terminated only when its
// last context or probe lets go of it.
#pragma once

#include <EGL/egl.h>

#include <memory>
#include <string>

namespace plimbo {

// Which display to open. Surfaceless needs no window system at all; Default
// is the fallback of drivers without the surfaceless platform and then
// draws through a small pbuffer.
enum class EglDisplayKind { Surfaceless, Default };

class EglDisplay {
  public:
    // The initialised display of that kind, shared with every other user of
    // the same display; null (with the reason in `error`) when EGL cannot
    // give one.
    static std::shared_ptr<EglDisplay> open(EglDisplayKind kind, std::string& error);

    ~EglDisplay();
    EglDisplay(const EglDisplay&) = delete;
    EglDisplay& operator=(const EglDisplay&) = delete;

    EGLDisplay handle() const { return display_; }
    EglDisplayKind kind() const { return kind_; }
    // Whether the display lists `name` among its extensions (whole words).
    bool hasExtension(const char* name) const;

    explicit EglDisplay(EGLDisplay display, EglDisplayKind kind);

  private:
    EGLDisplay display_;
    EglDisplayKind kind_;
};

// Whether the space-separated extension list `list` (may be null) holds
// `name` as a whole word.
bool extensionListHas(const char* list, const char* name);

}  // namespace plimbo
