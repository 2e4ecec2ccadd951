// The off-screen context inside a Qt program on xcb, next to Qt's own OpenGL
// context on the same thread. Runs its own Xvfb so that it needs no display
// from the environment; skipped where Xvfb is not installed.
#include <GL/gl.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QWindow>
#include <array>
#include <string>
#include <vector>

#include "GlTestSupport.h"
#include "render/context/GlContext.h"
#include "render/context/PixelFormatProbe.h"

namespace plimbo {
namespace {

// An Xvfb server on a display number it picks itself, stopped on
// destruction.
class XvfbServer {
  public:
    ~XvfbServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

    // The display name (":N") once the server accepts connections; empty
    // when it cannot be started within a few seconds.
    std::string start() {
        int fds[2];
        if (pipe(fds) != 0) {
            return {};
        }
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            // Xvfb reports each display number it finds taken; keep quiet.
            const int quiet = open("/dev/null", O_WRONLY);
            if (quiet >= 0) {
                dup2(quiet, STDERR_FILENO);
            }
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "320x240x24",
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        pollfd ready{fds[0], POLLIN, 0};
        char c = 0;
        while (pid_ > 0 && poll(&ready, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        close(fds[0]);
        return number.empty() ? std::string{} : ":" + number;
    }

  private:
    pid_t pid_ = -1;
};

bool haveXvfb() {
    return std::system("command -v Xvfb > /dev/null 2>&1") == 0;
}

TEST(GlContextInQtProgram, RendersBesideQtsOwnContextOnXcb) {
    if (!haveXvfb()) {
        GTEST_SKIP() << "Xvfb is not installed";
    }
    XvfbServer server;
    std::string display = server.start();
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";

    std::string program = "render_context_qt_tests";
    std::string platformFlag = "-platform";
    std::string platform = "xcb";
    std::string displayFlag = "-display";
    std::vector<char*> argv = {program.data(),     platformFlag.data(), platform.data(),
                               displayFlag.data(), display.data(),      nullptr};
    int argc = static_cast<int>(argv.size()) - 1;
    QGuiApplication app(argc, argv.data());
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QWindow window;
    window.resize(64, 64);
    window.show();
    QGuiApplication::processEvents();

    // Qt's own context (GLX here) draws first and is put down again: the GL
    // dispatch library lets one binding at a time own the thread.
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext qtContext;
    const bool qtHasGl = qtContext.create() && qtContext.makeCurrent(&surface);
    if (qtHasGl) {
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        qtContext.doneCurrent();
    }

    std::vector<AntialiasMode> modes;
    ASSERT_TRUE(findPixelFormats(modes));
    GlContext ours;
    ASSERT_TRUE(ours.create(64, 64, modes.back().pixelFormat));
    ours.initContextState();
    test::beginFrame();
    glColor4f(1, 0, 0, 1);
    test::drawQuad(-1, -1, 1, 1);
    ours.doneCurrent();

    if (qtHasGl) {
        ASSERT_TRUE(qtContext.makeCurrent(&surface)) << "ours was put down";
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        qtContext.doneCurrent();
    }
    // Qt's drawing did not reach our frame.
    EXPECT_EQ(ours.readPixel(32, 32), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    ours.release();
    if (qtHasGl) {
        EXPECT_TRUE(qtContext.makeCurrent(&surface)) << "release leaves nothing current";
        qtContext.doneCurrent();
    }
    EXPECT_TRUE(qtHasGl) << "Qt found no OpenGL on Xvfb; only half of the test ran";
}

}  // namespace
}  // namespace plimbo
