#include "render/context/EglDisplay.h"

#include <EGL/eglext.h>

#include <cstring>
#include <map>
#include <mutex>

namespace plimbo {

namespace {

// Live displays by handle. EGL hands out the same handle for the same
// platform and native display, so two routes may meet on one entry.
std::mutex& displaysMutex() {
    static std::mutex mutex;
    return mutex;
}

std::map<EGLDisplay, std::weak_ptr<EglDisplay>>& liveDisplays() {
    static std::map<EGLDisplay, std::weak_ptr<EglDisplay>> displays;
    return displays;
}

EGLDisplay surfacelessDisplay(std::string& error) {
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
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
    for (const char* at = std::strstr(list, name); at != nullptr; at = std::strstr(at + 1, name)) {
        const bool startsWord = at == list || at[-1] == ' ';
        const bool endsWord = at[length] == ' ' || at[length] == '\0';
        if (startsWord && endsWord) {
            return true;
        }
    }
    return false;
}

EglDisplay::EglDisplay(EGLDisplay display, EglDisplayKind kind) : display_(display), kind_(kind) {}

EglDisplay::~EglDisplay() {
    const std::lock_guard lock(displaysMutex());
    auto& displays = liveDisplays();
    const auto entry = displays.find(display_);
    // A newer entry for the same handle may already exist if another user
    // opened the display while this one was being dropped; leave it alone.
    if (entry != displays.end() && entry->second.expired()) {
        displays.erase(entry);
        eglTerminate(display_);
    }
}

std::shared_ptr<EglDisplay> EglDisplay::open(EglDisplayKind kind, std::string& error) {
    const EGLDisplay display = kind == EglDisplayKind::Surfaceless
                                   ? surfacelessDisplay(error)
                                   : eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display == EGL_NO_DISPLAY) {
        if (error.empty()) {
            error = "no default EGL display";
        }
        return nullptr;
    }
    const std::lock_guard lock(displaysMutex());
    auto& displays = liveDisplays();
    if (const auto entry = displays.find(display); entry != displays.end()) {
        if (auto shared = entry->second.lock()) {
            return shared;
        }
    }
    EGLint major = 0;
    EGLint minor = 0;
    if (eglInitialize(display, &major, &minor) != EGL_TRUE) {
        error = "eglInitialize failed";
        return nullptr;
    }
    auto shared = std::make_shared<EglDisplay>(display, kind);
    displays[display] = shared;
    return shared;
}

bool EglDisplay::hasExtension(const char* name) const {
    return extensionListHas(eglQueryString(display_, EGL_EXTENSIONS), name);
}

}  // namespace plimbo
