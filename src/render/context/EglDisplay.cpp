/*
 * Opens EGL displays through a mutex-guarded cache that holds one initialised handle per kind, so
 * every caller asking for a kind shares that display. The surfaceless kind comes through the Mesa
 * platform extension, the default kind through eglGetDisplay. The whole-word extension search used
 * for both client and display lists lives here too.
 */
#include "render/context/EglDisplay.h"

#include <EGL/eglext.h>

#include <cstring>
#include <mutex>

namespace plimbo {

namespace {

EGLDisplay surfacelessDisplay(std::string& error) {
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    // Client extensions are queried on EGL_NO_DISPLAY. Both are needed because the
    // platform-display entry point comes from EGL_EXT_platform_base, and the platform value from
    // the Mesa one.
    if (!extensionListHas(clientExtensions, "EGL_MESA_platform_surfaceless") ||
        !extensionListHas(clientExtensions, "EGL_EXT_platform_base")) {
        error = "EGL offers no surfaceless platform";
        return EGL_NO_DISPLAY;
    }
    const auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) {
        error = "eglGetPlatformDisplayEXT is missing";
        return EGL_NO_DISPLAY;
    }
    const EGLDisplay display =
        getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) {
        error = "no surfaceless EGL display";
    }
    return display;
}

}  // namespace

bool extensionListHas(const char* list, const char* name) {
    if (list == nullptr || name == nullptr || *name == '\0') {
        return false;
    }
    const std::size_t length = std::strlen(name);
    // strstr also matches inside longer names, so each hit is checked for word edges. For example,
    // "EGL_EXT_platform_base" in the list "EGL_EXT_platform_base_x EGL_EXT_platform_base" first
    // matches where the next character is '_' and is rejected. Searching on from at + 1 then finds
    // the second copy, preceded by a space and followed by '\0'.
    for (const char* at = std::strstr(list, name); at != nullptr; at = std::strstr(at + 1, name)) {
        const bool startsWord = at == list || at[-1] == ' ';
        const bool endsWord = at[length] == ' ' || at[length] == '\0';
        if (startsWord && endsWord) {
            return true;
        }
    }
    return false;
}

std::optional<EglDisplay> EglDisplay::open(EglDisplayKind kind, std::string& error) {
    static std::mutex mutex;
    static EGLDisplay initialised[2] = {EGL_NO_DISPLAY, EGL_NO_DISPLAY};
    const std::lock_guard lock(mutex);
    EGLDisplay& slot = initialised[kind == EglDisplayKind::Surfaceless ? 0 : 1];
    if (slot != EGL_NO_DISPLAY) {
        return EglDisplay(slot);
    }
    const EGLDisplay display = kind == EglDisplayKind::Surfaceless
                                   ? surfacelessDisplay(error)
                                   : eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display == EGL_NO_DISPLAY) {
        // The surfaceless path has already written its reason; eglGetDisplay sets none, so the
        // default path gets this message.
        if (error.empty()) {
            error = "no default EGL display";
        }
        return std::nullopt;
    }
    EGLint major = 0;
    EGLint minor = 0;
    if (eglInitialize(display, &major, &minor) != EGL_TRUE) {
        error = "eglInitialize failed";
        return std::nullopt;
    }
    slot = display;
    return EglDisplay(display);
}

bool EglDisplay::hasExtension(const char* name) const {
    return extensionListHas(eglQueryString(display_, EGL_EXTENSIONS), name);
}

}  // namespace plimbo
