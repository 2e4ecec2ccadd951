/*
 * Switches the X screen to a size listed by RandR and later back again. switchTo loads Library on
 * its first call on the xcb platform, reads the screen's configuration, finds the wanted size with
 * exactModeIndex and applies it with the current rotation and rate. The first success records the
 * configuration the screen had; restore, also run by the destructor, applies that record once and
 * clears switched_. A failed load leaves library_ empty, so the next switchTo tries to load again.
 */
#include "platform/qt/XRandrDisplayModes.h"

// Qt before Xlib: Xlib's macros (Bool, Status, CursorShape...) break Qt's headers.
#include <QGuiApplication>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <dlfcn.h>

#include <vector>

#include "platform/DebugLog.h"

namespace plimbo::platform::qt {

// Returns the first match, so among duplicate sizes the lower index wins; an empty span gives
// nothing.
std::optional<int> exactModeIndex(std::span<const ModeSize> sizes, int width, int height) {
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        if (sizes[i].width == width && sizes[i].height == height) {
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

// The few Xlib and RandR functions used, looked up in the shared libraries
// so that the program needs neither to start.
struct XRandrDisplayModes::Library {
    // Handles from dlopen and the server connection; the destructor closes the connection before
    // unloading libX11, since closeDisplay lives in it.
    void* x11 = nullptr;
    void* xrandr = nullptr;
    Display* display = nullptr;

    decltype(&XOpenDisplay) openDisplay = nullptr;
    decltype(&XCloseDisplay) closeDisplay = nullptr;
    decltype(&XDefaultScreen) defaultScreen = nullptr;
    decltype(&XRootWindow) rootWindow = nullptr;
    decltype(&XRRGetScreenInfo) getScreenInfo = nullptr;
    decltype(&XRRFreeScreenConfigInfo) freeScreenInfo = nullptr;
    decltype(&XRRConfigSizes) configSizes = nullptr;
    decltype(&XRRConfigCurrentConfiguration) currentConfiguration = nullptr;
    decltype(&XRRConfigCurrentRate) currentRate = nullptr;
    decltype(&XRRSetScreenConfigAndRate) setScreenConfigAndRate = nullptr;

    ~Library() {
        if (display != nullptr && closeDisplay != nullptr) {
            closeDisplay(display);
        }
        if (xrandr != nullptr) {
            dlclose(xrandr);
        }
        if (x11 != nullptr) {
            dlclose(x11);
        }
    }

    // Casts the dlsym result to the pointer type of the declared X function, so each call keeps
    // that function's signature.
    template <typename Function>
    static bool find(void* library, const char* name, Function& function) {
        function = reinterpret_cast<Function>(dlsym(library, name));
        return function != nullptr;
    }

    bool load() {
        x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        xrandr = dlopen("libXrandr.so.2", RTLD_NOW | RTLD_LOCAL);
        // A partial load is not undone here: the destructor releases whatever was opened once the
        // Library is discarded.
        if (x11 == nullptr || xrandr == nullptr) {
            return false;
        }
        if (!find(x11, "XOpenDisplay", openDisplay) || !find(x11, "XCloseDisplay", closeDisplay) ||
            !find(x11, "XDefaultScreen", defaultScreen) || !find(x11, "XRootWindow", rootWindow) ||
            !find(xrandr, "XRRGetScreenInfo", getScreenInfo) ||
            !find(xrandr, "XRRFreeScreenConfigInfo", freeScreenInfo) ||
            !find(xrandr, "XRRConfigSizes", configSizes) ||
            !find(xrandr, "XRRConfigCurrentConfiguration", currentConfiguration) ||
            !find(xrandr, "XRRConfigCurrentRate", currentRate) ||
            !find(xrandr, "XRRSetScreenConfigAndRate", setScreenConfigAndRate)) {
            return false;
        }
        // A null name opens the display named by the DISPLAY variable.
        display = openDisplay(nullptr);
        return display != nullptr;
    }

    Window root() const { return rootWindow(display, defaultScreen(display)); }
};

XRandrDisplayModes::XRandrDisplayModes() = default;

XRandrDisplayModes::~XRandrDisplayModes() {
    restore();
}

bool XRandrDisplayModes::switchTo(int width, int height) {
    // RandR only applies when Qt talks to an X server; on any other platform no mode is touched.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return false;
    }
    if (!library_) {
        auto library = std::make_unique<Library>();
        if (!library->load()) {
            debugLog("display mode: RandR is not available\n");
            return false;
        }
        library_ = std::move(library);
    }
    Library& x = *library_;
    XRRScreenConfiguration* config = x.getScreenInfo(x.display, x.root());
    if (config == nullptr) {
        return false;
    }
    int count = 0;
    const XRRScreenSize* sizes = x.configSizes(config, &count);
    std::vector<ModeSize> modes;
    // A null size list gives an empty list of modes, and then no mode is set.
    for (int i = 0; sizes != nullptr && i < count; ++i) {
        modes.push_back({sizes[i].width, sizes[i].height});
    }
    // The current rotation and rate are reused for the new size and also become the record for
    // restore.
    Rotation rotation = 0;
    const SizeID current = x.currentConfiguration(config, &rotation);
    const short rate = x.currentRate(config);
    const std::optional<int> wanted = exactModeIndex(modes, width, height);
    bool done = false;
    if (wanted) {
        done = x.setScreenConfigAndRate(x.display, config, x.root(), *wanted, rotation, rate,
                                        CurrentTime) == RRSetConfigSuccess;
    }
    x.freeScreenInfo(config);
    // Only the first success records the original, so after switching to 800x600 and then 640x480,
    // restore still returns to the size before 800x600.
    if (done && !switched_) {
        switched_ = true;
        originalSize_ = current;
        originalRotation_ = rotation;
        originalRate_ = rate;
    }
    debugLog("display mode %dx%d: %s\n", width, height, done ? "set" : "not available");
    return done;
}

void XRandrDisplayModes::restore() {
    if (!switched_ || !library_) {
        return;
    }
    // Cleared before the screen is read, so a failed read does not make a later restore or the
    // destructor try again.
    switched_ = false;
    Library& x = *library_;
    XRRScreenConfiguration* config = x.getScreenInfo(x.display, x.root());
    if (config == nullptr) {
        return;
    }
    // originalSize_ is an index into the screen's list of sizes, as read when the switch was made.
    x.setScreenConfigAndRate(x.display, config, x.root(), originalSize_, originalRotation_,
                             originalRate_, CurrentTime);
    x.freeScreenInfo(config);
}

}  // namespace plimbo::platform::qt
