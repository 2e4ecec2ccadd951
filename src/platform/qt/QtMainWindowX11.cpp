/*
 * Loads libxcb and libxcb-shape at run time and uses Qt's own X11 connection to set window
 * properties, ask whether a compositing manager runs and set window shapes. xcb() builds the
 * function table once, on first use. connection() hands out the connection only when Qt runs the
 * xcb plugin and that table is complete, so every public call gets it first and returns early on
 * null. xcb only queues requests; flush() sends them. xcb allocates the replies to the atom and
 * selection-owner queries with malloc, and they are freed here with std::free.
 */
#include "platform/qt/QtMainWindowX11.h"

#include <QGuiApplication>
#include <QRect>

// After Qt: Xlib's macros (Bool, None, Status) break Qt's headers.
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/DebugLog.h"

#undef Bool
#undef None
#undef Status

namespace plimbo::platform::qt {
namespace {

// The xcb functions, looked up in the libraries Qt's X11 plugin has loaded,
// so that the program does not link them itself.
struct XcbFunctions {
    // Each pointer has the exact type of the xcb function it stands for, so calls through it are
    // checked like direct calls. Each stays null until it is found.
    decltype(&::xcb_intern_atom) internAtom = nullptr;
    decltype(&::xcb_intern_atom_reply) internAtomReply = nullptr;
    decltype(&::xcb_change_property) changeProperty = nullptr;
    decltype(&::xcb_get_selection_owner) getSelectionOwner = nullptr;
    decltype(&::xcb_get_selection_owner_reply) getSelectionOwnerReply = nullptr;
    decltype(&::xcb_get_maximum_request_length) maximumRequestLength = nullptr;
    decltype(&::xcb_flush) flush = nullptr;
    decltype(&::xcb_shape_rectangles) shapeRectangles = nullptr;
    decltype(&::xcb_shape_mask) shapeMask = nullptr;

    // All nine must be found. connection() refuses a partial table, so no caller has to test a
    // single pointer.
    bool complete() const {
        return internAtom && internAtomReply && changeProperty && getSelectionOwner &&
               getSelectionOwnerReply && maximumRequestLength && flush && shapeRectangles &&
               shapeMask;
    }
};

template <typename Function>
void lookUp(void* library, const char* name, Function& function) {
    // A library that failed to open gives null for every one of its names, and complete() then
    // reports that.
    function = library != nullptr ? reinterpret_cast<Function>(dlsym(library, name)) : nullptr;
}

const XcbFunctions& xcb() {
    // This is a function-local static, so the libraries are opened and searched once, on the first
    // call. The C++ runtime makes that initialization thread-safe.
    static const XcbFunctions functions = [] {
        XcbFunctions f;
        // Kept open for the whole run: the connection lives as long.
        void* core = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
        void* shape = dlopen("libxcb-shape.so.0", RTLD_NOW | RTLD_LOCAL);
        lookUp(core, "xcb_intern_atom", f.internAtom);
        lookUp(core, "xcb_intern_atom_reply", f.internAtomReply);
        lookUp(core, "xcb_change_property", f.changeProperty);
        lookUp(core, "xcb_get_selection_owner", f.getSelectionOwner);
        lookUp(core, "xcb_get_selection_owner_reply", f.getSelectionOwnerReply);
        lookUp(core, "xcb_get_maximum_request_length", f.maximumRequestLength);
        lookUp(core, "xcb_flush", f.flush);
        lookUp(shape, "xcb_shape_rectangles", f.shapeRectangles);
        lookUp(shape, "xcb_shape_mask", f.shapeMask);
        if (!f.complete()) {
            debugLog("main window: libxcb or libxcb-shape not usable, no window shapes\n");
        }
        return f;
    }();
    return functions;
}

QNativeInterface::QX11Application* x11Application() {
    // Qt's X11 interface is asked for only under the xcb plugin. Under Wayland, or with no
    // application, the result is null and every X11 call here does nothing.
    if (qGuiApp == nullptr || QGuiApplication::platformName() != QLatin1String("xcb")) {
        return nullptr;
    }
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
}

xcb_connection_t* connection() {
    QNativeInterface::QX11Application* application = x11Application();
    // On X11 but without the xcb functions, the connection is held back, since nothing here could
    // use it.
    if (application == nullptr || !xcb().complete()) {
        return nullptr;
    }
    return application->connection();
}

// Interns the name with only_if_exists 0, so the server creates the atom if it is new. Waiting for
// the reply costs a round trip, and a failed request gives XCB_ATOM_NONE.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    const XcbFunctions& f = xcb();
    const xcb_intern_atom_cookie_t cookie =
        f.internAtom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = f.internAtomReply(c, cookie, nullptr);
    if (reply == nullptr) {
        return XCB_ATOM_NONE;
    }
    const xcb_atom_t result = reply->atom;
    std::free(reply);
    return result;
}

xcb_shape_kind_t kindOf(QtMainWindowX11::Shape shape) {
    return shape == QtMainWindowX11::Shape::Bounding ? XCB_SHAPE_SK_BOUNDING : XCB_SHAPE_SK_INPUT;
}

// Rectangle positions are 16-bit signed on the wire, so 40000 becomes 32767 and -40000 becomes
// -32768 instead of wrapping.
std::int16_t clamped16(int value) {
    return static_cast<std::int16_t>(value < -32768 ? -32768 : (value > 32767 ? 32767 : value));
}

// Rectangle sizes are 16-bit unsigned, so a negative width becomes 0 and 70000 becomes 65535.
std::uint16_t clampedSize(int value) {
    return static_cast<std::uint16_t>(value < 0 ? 0 : (value > 65535 ? 65535 : value));
}

}  // namespace

bool QtMainWindowX11::available() {
    return connection() != nullptr;
}

void QtMainWindowX11::setWindowClass(std::uintptr_t window, const QByteArray& className) {
    xcb_connection_t* c = connection();
    if (c == nullptr || window == 0) {
        return;
    }
    // Two zero-terminated strings: the instance name, then the class name.
    QByteArray value = className;
    value.append('\0');
    value.append(className);
    value.append('\0');
    xcb().changeProperty(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window),
                         XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                         static_cast<std::uint32_t>(value.size()), value.constData());
}

void QtMainWindowX11::setSkipTaskbar(std::uintptr_t window) {
    xcb_connection_t* c = connection();
    if (c == nullptr || window == 0) {
        return;
    }
    // Set while the window is unmapped; the window manager reads it when the
    // window is mapped. Qt merges its own states into what is there.
    const xcb_atom_t states[] = {atom(c, "_NET_WM_STATE_SKIP_TASKBAR"),
                                 atom(c, "_NET_WM_STATE_SKIP_PAGER")};
    // Format 32 with 2 items: the two atoms are written as the whole _NET_WM_STATE list, replacing
    // any states already there.
    xcb().changeProperty(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window),
                         atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 2, states);
}

bool QtMainWindowX11::compositorRunning() {
    QNativeInterface::QX11Application* application = x11Application();
    xcb_connection_t* c = connection();
    if (c == nullptr) {
        return false;
    }
    // application cannot be null here, because connection() returned non-null. Without an Xlib
    // display screen 0 is assumed, giving the name _NET_WM_CM_S0.
    Display* display = application->display();
    const int screen = display != nullptr ? DefaultScreen(display) : 0;
    const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
    const xcb_atom_t selection = atom(c, name.c_str());
    if (selection == XCB_ATOM_NONE) {
        return false;
    }
    const XcbFunctions& f = xcb();
    xcb_get_selection_owner_reply_t* reply =
        f.getSelectionOwnerReply(c, f.getSelectionOwner(c, selection), nullptr);
    if (reply == nullptr) {
        return false;
    }
    // A compositing manager holds this selection while it runs, so no owner means no compositor.
    const bool owned = reply->owner != XCB_WINDOW_NONE;
    std::free(reply);
    return owned;
}

void QtMainWindowX11::setShape(std::uintptr_t window, Shape shape, const QRegion& region) {
    xcb_connection_t* c = connection();
    if (c == nullptr || window == 0) {
        return;
    }
    std::vector<xcb_rectangle_t> rects;
    rects.reserve(static_cast<std::size_t>(region.rectCount()));
    for (const QRect& rect : region) {
        rects.push_back({clamped16(rect.x()), clamped16(rect.y()), clampedSize(rect.width()),
                         clampedSize(rect.height())});
    }
    // The request must fit the server's limit (in 4-byte units), or the
    // connection breaks: a too detailed shape becomes its bounding box.
    const std::uint64_t limitBytes = std::uint64_t{xcb().maximumRequestLength(c)} * 4;
    // The request is 16 bytes of header plus 8 per rectangle. With a limit of 65535 units (262140
    // bytes), 32765 rectangles fit and 32766 do not.
    const std::uint64_t requestBytes = 16 + rects.size() * sizeof(xcb_rectangle_t);
    if (requestBytes > limitBytes) {
        const QRect box = region.boundingRect();
        rects.assign(1, xcb_rectangle_t{clamped16(box.x()), clamped16(box.y()),
                                        clampedSize(box.width()), clampedSize(box.height())});
    }
    // SET replaces the whole shape. An empty region sends zero rectangles, which leaves the window
    // no shape area at all. UNSORTED claims no order for the rectangles, so any order is accepted.
    xcb().shapeRectangles(c, XCB_SHAPE_SO_SET, kindOf(shape), XCB_CLIP_ORDERING_UNSORTED,
                          static_cast<xcb_window_t>(window), 0, 0,
                          static_cast<std::uint32_t>(rects.size()), rects.data());
}

void QtMainWindowX11::clearShape(std::uintptr_t window, Shape shape) {
    xcb_connection_t* c = connection();
    if (c == nullptr || window == 0) {
        return;
    }
    // A mask of XCB_PIXMAP_NONE removes the shape of that kind, so the window goes back to its
    // plain rectangle.
    xcb().shapeMask(c, XCB_SHAPE_SO_SET, kindOf(shape), static_cast<xcb_window_t>(window), 0, 0,
                    XCB_PIXMAP_NONE);
}

void QtMainWindowX11::flush() {
    // Without a connection there is nothing queued to send.
    if (xcb_connection_t* c = connection()) {
        xcb().flush(c);
    }
}

}  // namespace plimbo::platform::qt
