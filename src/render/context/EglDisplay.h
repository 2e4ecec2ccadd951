// The EGL display that every off-screen context of the process shares. It
// is initialised on first use and stays initialised for the rest of the
// run: eglTerminate would end it for every user of the same display in the
// process, and the driver it unloads is loaded again at the next window
// build anyway.
#pragma once

#include <EGL/egl.h>

#include <optional>
#include <string>

namespace plimbo {

// Which display to open. Surfaceless needs no window system at all; Default
// is the fallback for EGL without the surfaceless platform.
enum class EglDisplayKind { Surfaceless, Default };

class EglDisplay {
  public:
    // The initialised display of that kind, valid until the process ends;
    // empty (with the reason in `error`) when EGL cannot give one. A failed
    // attempt is tried again at the next call.
    static std::optional<EglDisplay> open(EglDisplayKind kind, std::string& error);

    EGLDisplay handle() const { return display_; }
    // Whether the display lists `name` among its extensions (whole words).
    bool hasExtension(const char* name) const;

  private:
    explicit EglDisplay(EGLDisplay display) : display_(display) {}

    EGLDisplay display_;
};

// Whether the space-separated extension list `list` (may be null) holds
// `name` as a whole word.
bool extensionListHas(const char* list, const char* name);

}  // namespace plimbo
