// An X display of its own for end-to-end tests: Xvfb on a free display
// number, optionally the xcompmgr compositing manager, the programs under
// test, and the tools that look at the screen and drive it (xdotool, xprop,
// ImageMagick's import). Every wait is bounded; destroying the session ends
// every program it started, the compositor and the server.
#pragma once

#include <chrono>
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "harness/ChildProcess.h"
#include "harness/Screenshot.h"

namespace plimbo::e2e {

using namespace std::chrono_literals;

struct XSessionOptions {
    int width = 800;
    int height = 600;
    bool compositor = true;
    std::chrono::milliseconds startTimeout = 10s;
};

struct WindowGeometry {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool contains(int px, int py) const {
        return px >= x && py >= y && px < x + width && py < y + height;
    }
};

class XSession {
  public:
    // The tools a session needs, missing from PATH (empty when all are there).
    static std::vector<std::string> missingTools(bool compositor);

    // Nothing, with the reason in `error`, when the server or the compositor
    // did not come up in time.
    static std::unique_ptr<XSession> start(const XSessionOptions& options, std::string& error);
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    const std::string& display() const { return display_; }
    // Where the programs' output and the session's files go.
    const std::string& directory() const { return directory_; }
    // DISPLAY and the settings that make Qt programs use this server.
    std::vector<std::string> environment() const;

    // Starts a program on this display (in `workingDirectory`, "" = ours);
    // its output goes to the file directory()/<name>.log. It is ended with
    // the session at the latest.
    ChildProcess& launch(const std::vector<std::string>& argv, const std::string& name,
                         const std::vector<std::string>& extraEnvironment = {},
                         const std::string& workingDirectory = "");
    std::string logOf(const std::string& name) const;

    // Runs a tool on this display to its end (at most `timeout`).
    CommandResult tool(const std::vector<std::string>& argv,
                       std::chrono::milliseconds timeout = 5s) const;

    // The first mapped window whose name matches the extended regular
    // expression, polling until `timeout`.
    std::optional<std::uint32_t> waitForWindow(const std::string& nameRegex,
                                               std::chrono::milliseconds timeout = 10s) const;
    std::optional<WindowGeometry> geometry(std::uint32_t window) const;
    // Polls until a visible window of process `pid` has this size: a popup
    // menu, whose place the toolkit may still move, is known by its size.
    bool waitForWindowOfSize(pid_t pid, int width, int height,
                             std::chrono::milliseconds timeout = 20s) const;
    // xprop's line for one property of a window ("" when unset).
    std::string property(std::uint32_t window, const std::string& name) const;
    // The rectangles of the window's input shape, relative to the window
    // (one covering the window when no shape was set); nothing when the
    // server does not answer.
    std::optional<std::vector<WindowGeometry>> inputRegion(std::uint32_t window) const;
    bool compositorRunning() const;
    std::optional<Screenshot> screenshot() const;

    // Real input through the XTEST extension.
    bool movePointer(int x, int y) const;
    bool pressButton(int button) const;
    bool releaseButton(int button) const;
    bool click(int button) const;
    bool key(const std::string& keysym) const;

  private:
    XSession() = default;

    std::string display_;
    std::string directory_;
    std::unique_ptr<ChildProcess> server_;
    std::unique_ptr<ChildProcess> compositor_;
    std::list<ChildProcess> programs_;
};

// The place and size of the last menu the program announced in its debug
// output (PLIMBO_DEBUG=1: "menu at x,y size wxh", written just before the
// menu shows); nothing before the first.
std::optional<WindowGeometry> lastAnnouncedMenu(const std::string& log);

// Polls `condition` every 20 ms until it holds or `timeout` passed.
template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds timeout = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
}

}  // namespace plimbo::e2e
