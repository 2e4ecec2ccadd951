/*
 * Runs a private Xvfb display for end-to-end tests and drives it through command-line tools and
 * short XCB queries. start makes a temporary folder for logs, has Xvfb report its display number
 * through a pipe, and, when asked, starts xcompmgr and waits until it owns the compositing
 * selection. Every later call (launch, tool, and the window, input and screenshot helpers) reaches
 * that display through environment(), so display_ and directory_ must be set by start first. The
 * destructor stops the programs, then the compositor, then the server, and deletes the folder
 * unless PLIMBO_E2E_KEEP is set.
 */
#include "harness/XSession.h"

#include <poll.h>
#include <stdlib.h>
#include <unistd.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace plimbo::e2e {
namespace {

// Splits PATH at colons and reports whether any non-empty entry holds an executable of that name.
// An unset PATH is read as empty, so nothing is found. Empty entries are skipped rather than read
// as the current folder.
bool onPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (!folder.empty() && access((folder + "/" + name).c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

// Reads the display number Xvfb writes to its -displayfd descriptor.
std::optional<int> readDisplayNumber(int fd, std::chrono::milliseconds timeout) {
    std::string text;
    // The deadline is fixed once, so the timeout bounds the whole read however many short reads
    // arrive.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd entry{fd, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The remaining time is recomputed each round and clamped at zero. A poll that times out
        // or fails ends the wait with no number.
        if (poll(&entry, 1, static_cast<int>(left.count() > 0 ? left.count() : 0)) <= 0) {
            break;
        }
        char buffer[32];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        // End of file or a read error means the descriptor closed before a full line arrived.
        if (got <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
        // Xvfb ends the number with a newline, so only then is the text complete. For example, "9"
        // followed by "9\n" gives 99, because atoi stops at the newline.
        if (text.find('\n') != std::string::npos) {
            return std::atoi(text.c_str());
        }
    }
    return std::nullopt;
}

}  // namespace

// Each name is checked with onPath, and xcompmgr is checked only when a compositor is wanted. The
// result keeps the list's order.
std::vector<std::string> XSession::missingTools(bool compositor) {
    std::vector<std::string> missing;
    std::vector<std::string> tools = {"Xvfb", "xdotool", "xprop", "import"};
    if (compositor) {
        tools.push_back("xcompmgr");
    }
    for (const std::string& tool : tools) {
        if (!onPath(tool)) {
            missing.push_back(tool);
        }
    }
    return missing;
}

std::unique_ptr<XSession> XSession::start(const XSessionOptions& options, std::string& error) {
    // The session exists before any step can fail, so returning nullptr destroys it and removes
    // the folder and any child already started.
    std::unique_ptr<XSession> session(new XSession);
    // mkdtemp rewrites the trailing XXXXXX in place, so afterwards pattern holds the real folder
    // name.
    char pattern[] = "/tmp/plimbo-e2e-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        error = "no temporary folder";
        return nullptr;
    }
    session->directory_ = pattern;

    // Xvfb writes its chosen display number into this pipe. "-displayfd 3" names the descriptor it
    // writes to, and the pipe's write end is handed to the child in ChildOptions.
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        error = "no pipe";
        return nullptr;
    }
    // For example, width 800 and height 600 give "800x600x24", a 24-bit screen.
    const std::string screen =
        std::to_string(options.width) + "x" + std::to_string(options.height) + "x24";
    // No key repeat (-r): on a loaded machine the tool that sends a key may
    // be held up between press and release for longer than the repeat
    // delay, and a repeated space or Escape undoes what the test pressed.
    session->server_ = std::make_unique<ChildProcess>(
        ChildOptions{{"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp",
                      "-noreset", "-r", "+extension", "Composite"},
                     {},
                     session->directory_ + "/Xvfb.log",
                     "",
                     pipeFds[1],
                     ""});
    // The parent closes its own write end. Otherwise, if Xvfb exits without writing, read would
    // not see end of file and the wait would run to the full timeout.
    close(pipeFds[1]);
    // The pipe is read only when the process actually started; otherwise there is no number.
    const std::optional<int> number = session->server_->started()
                                          ? readDisplayNumber(pipeFds[0], options.startTimeout)
                                          : std::nullopt;
    close(pipeFds[0]);
    if (!number) {
        // The error carries Xvfb's own log, read back from directory_/Xvfb.log.
        error = "Xvfb did not start: " + session->logOf("Xvfb");
        return nullptr;
    }
    // For example, number 99 becomes ":99".
    session->display_ = ":" + std::to_string(*number);

    if (options.compositor) {
        // xcompmgr gets the session environment, which is how it finds this display. It gets no
        // extra descriptor (-1).
        session->compositor_ =
            std::make_unique<ChildProcess>(ChildOptions{{"xcompmgr"},
                                                        session->environment(),
                                                        session->directory_ + "/xcompmgr.log",
                                                        "",
                                                        -1,
                                                        ""});
        // A running process is not enough. The check polls every 20 ms until some client owns the
        // compositing selection on this display.
        if (!waitUntil([&] { return session->compositorRunning(); }, options.startTimeout)) {
            error = "xcompmgr did not take the compositing selection";
            return nullptr;
        }
    }
    return session;
}

XSession::~XSession() {
    // Programs first, so that none of them sees its server go away.
    programs_.clear();
    // The compositor is likewise stopped before the server it is connected to.
    compositor_.reset();
    server_.reset();
    // Setting PLIMBO_E2E_KEEP keeps the logs for inspection. Removal errors go into an ignored
    // error_code, so the destructor never throws from here.
    if (!directory_.empty() && std::getenv("PLIMBO_E2E_KEEP") == nullptr) {
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }
}

// QT_QPA_PLATFORM=xcb forces Qt onto X, the empty WAYLAND_DISPLAY keeps programs off any Wayland
// session, and XDG_RUNTIME_DIR points into the session folder.
std::vector<std::string> XSession::environment() const {
    std::vector<std::string> environment{"DISPLAY=" + display_, "QT_QPA_PLATFORM=xcb",
                                         "WAYLAND_DISPLAY=", "XDG_RUNTIME_DIR=" + directory_};
    // libxkbcommon-x11 calls strndup on counted, unterminated names from the
    // X server, which strict string checking reports as an overflow: every Qt
    // program on X would stop before its first window. The later option wins.
    if (const char* asan = std::getenv("ASAN_OPTIONS"); asan != nullptr && *asan != '\0') {
        // For example, "detect_leaks=1" becomes
        // "ASAN_OPTIONS=detect_leaks=1:strict_string_checks=0".
        environment.push_back(std::string("ASAN_OPTIONS=") + asan + ":strict_string_checks=0");
    }
    return environment;
}

ChildProcess& XSession::launch(const std::vector<std::string>& argv, const std::string& name,
                               const std::vector<std::string>& extraEnvironment,
                               const std::string& workingDirectory) {
    // The extra entries come after the session's own, in the order given.
    std::vector<std::string> environment = this->environment();
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    // programs_ is a std::list, so the returned reference stays valid while later launches add
    // elements. The log path is built from `name` alone.
    programs_.emplace_back(ChildOptions{argv, environment, directory_ + "/" + name + ".log", "", -1,
                                        workingDirectory});
    return programs_.back();
}

std::string XSession::logOf(const std::string& name) const {
    // A log that does not exist yields an empty string, because nothing is copied from an unopened
    // file.
    std::ifstream file(directory_ + "/" + name + ".log", std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

CommandResult XSession::tool(const std::vector<std::string>& argv,
                             std::chrono::milliseconds timeout) const {
    // Each call builds a fresh environment, so every tool runs on this session's display.
    return runCommand(argv, environment(), timeout);
}

std::optional<std::uint32_t> XSession::waitForWindow(const std::string& nameRegex,
                                                     std::chrono::milliseconds timeout) const {
    std::optional<std::uint32_t> found;
    waitUntil(
        [&] {
            // xdotool prints matching ids in decimal, one per line, and strtoul takes only the
            // first. A non-zero status (no match) or an id of 0 keeps the poll going until the
            // timeout.
            const CommandResult result =
                tool({"xdotool", "search", "--onlyvisible", "--name", nameRegex});
            if (result.status == 0) {
                const unsigned long id = std::strtoul(result.output.c_str(), nullptr, 10);
                if (id != 0) {
                    found = static_cast<std::uint32_t>(id);
                }
            }
            return found.has_value();
        },
        timeout);
    return found;
}

bool XSession::waitForWindowOfSize(pid_t pid, int width, int height,
                                   std::chrono::milliseconds timeout) const {
    return waitUntil(
        [&] {
            // Each poll lists the process's visible windows and asks geometry for each one. It
            // succeeds as soon as one has exactly this width and height.
            const CommandResult found =
                tool({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid)});
            std::istringstream ids(found.output);
            // Reads whitespace-separated ids until extraction fails, so empty output ends the loop
            // at once.
            for (unsigned long id = 0; ids >> id;) {
                const auto where = geometry(static_cast<std::uint32_t>(id));
                if (where && where->width == width && where->height == height) {
                    return true;
                }
            }
            return false;
        },
        timeout);
}

std::optional<WindowGeometry> lastAnnouncedMenu(const std::string& log) {
    // rfind picks the last announcement. sscanf must fill all four numbers: "menu at 10,20 size
    // 100x40" gives x 10, y 20, width 100 and height 40. A truncated last line gives nothing, even
    // when earlier lines are whole.
    const std::size_t at = log.rfind("menu at ");
    WindowGeometry menu;
    if (at == std::string::npos || std::sscanf(log.c_str() + at, "menu at %d,%d size %dx%d",
                                               &menu.x, &menu.y, &menu.width, &menu.height) != 4) {
        return std::nullopt;
    }
    return menu;
}

std::optional<WindowGeometry> XSession::geometry(std::uint32_t window) const {
    const CommandResult result =
        tool({"xdotool", "getwindowgeometry", "--shell", std::to_string(window)});
    if (result.status != 0) {
        return std::nullopt;
    }
    WindowGeometry geometry;
    int seen = 0;
    std::stringstream lines(result.output);
    std::string line;
    while (std::getline(lines, line)) {
        const auto equals = line.find('=');
        if (equals == std::string::npos) {
            continue;
        }
        const std::string name = line.substr(0, equals);
        const int value = std::atoi(line.c_str() + equals + 1);
        if (name == "X") {
            geometry.x = value;
        } else if (name == "Y") {
            geometry.y = value;
        } else if (name == "WIDTH") {
            geometry.width = value;
        } else if (name == "HEIGHT") {
            geometry.height = value;
        } else {
            continue;
        }
        ++seen;
    }
    // Exactly four counted lines are required, so a reply without one of the keys gives nothing.
    if (seen != 4) {
        return std::nullopt;
    }
    return geometry;
}

std::string XSession::property(std::uint32_t window, const std::string& name) const {
    const CommandResult result = tool({"xprop", "-id", std::to_string(window), name});
    // xprop's output is returned unparsed, and a failed run gives an empty string.
    return result.status == 0 ? result.output : std::string();
}

std::optional<std::vector<WindowGeometry>> XSession::inputRegion(std::uint32_t window) const {
    // Each call opens and closes its own XCB connection to the session display, so no connection
    // is shared between calls.
    xcb_connection_t* connection = xcb_connect(display_.c_str(), nullptr);
    if (connection == nullptr || xcb_connection_has_error(connection) != 0) {
        if (connection != nullptr) {
            xcb_disconnect(connection);
        }
        return std::nullopt;
    }
    std::optional<std::vector<WindowGeometry>> region;
    xcb_shape_get_rectangles_reply_t* reply = xcb_shape_get_rectangles_reply(
        connection, xcb_shape_get_rectangles(connection, window, XCB_SHAPE_SK_INPUT), nullptr);
    if (reply != nullptr) {
        // region is engaged before the loop, so zero rectangles give an empty list rather than
        // nothing.
        region.emplace();
        const xcb_rectangle_t* rectangles = xcb_shape_get_rectangles_rectangles(reply);
        const int count = xcb_shape_get_rectangles_rectangles_length(reply);
        for (int i = 0; i < count; ++i) {
            region->push_back(WindowGeometry{rectangles[i].x, rectangles[i].y, rectangles[i].width,
                                             rectangles[i].height});
        }
        // XCB replies are malloc'd and are released with free.
        std::free(reply);
    }
    xcb_disconnect(connection);
    return region;
}

bool XSession::compositorRunning() const {
    xcb_connection_t* connection = xcb_connect(display_.c_str(), nullptr);
    if (connection == nullptr || xcb_connection_has_error(connection) != 0) {
        if (connection != nullptr) {
            xcb_disconnect(connection);
        }
        return false;
    }
    // The compositing manager of screen 0 owns this selection.
    const char name[] = "_NET_WM_CM_S0";
    bool owned = false;
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr);
    if (atom != nullptr && atom->atom != XCB_ATOM_NONE) {
        xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
            connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
        owned = owner != nullptr && owner->owner != XCB_WINDOW_NONE;
        std::free(owner);
    }
    std::free(atom);
    xcb_disconnect(connection);
    return owned;
}

std::optional<Screenshot> XSession::screenshot() const {
    // Captures the root window as 8-bit-per-channel PPM on stdout. It allows 15 s, longer than the
    // default tool timeout.
    const CommandResult result = tool({"import", "-window", "root", "-depth", "8", "ppm:-"}, 15s);
    if (result.status != 0) {
        return std::nullopt;
    }
    return Screenshot::fromPpm(result.output);
}

bool XSession::movePointer(int x, int y) const {
    // Each input helper runs one xdotool command and is true only when that command exits with
    // status 0.
    return tool({"xdotool", "mousemove", std::to_string(x), std::to_string(y)}).status == 0;
}

bool XSession::pressButton(int button) const {
    return tool({"xdotool", "mousedown", std::to_string(button)}).status == 0;
}

bool XSession::releaseButton(int button) const {
    return tool({"xdotool", "mouseup", std::to_string(button)}).status == 0;
}

// Press and release in one command, unlike pressButton and releaseButton.
bool XSession::click(int button) const {
    return tool({"xdotool", "click", std::to_string(button)}).status == 0;
}

// keysym is passed to xdotool as given, for example "Escape".
bool XSession::key(const std::string& keysym) const {
    return tool({"xdotool", "key", keysym}).status == 0;
}

}  // namespace plimbo::e2e
