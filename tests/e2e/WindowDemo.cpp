// A stand-in for the program while the character cannot be shown yet: the
// character window with the real event handling, showing an opaque disc
// with a soft edge on transparency. The disc grows with the animation frame
// ("." and "," step it), so the window's alpha changes on request. Every
// window event is written to the log given with --log.
//
// plimbo_window_demo [--position X,Y] [--size WxH] [--log FILE]

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "animation/AnimationManager.h"
#include "app/FramePacer.h"
#include "app/MainLoop.h"
#include "app/MainWindowEvents.h"
#include "app/MainWindowPlacement.h"
#include "platform/SystemClock.h"
#include "platform/qt/QtEventLoop.h"
#include "platform/qt/QtMainWindowFactory.h"
#include "platform/qt/QtPlatform.h"
#include "scene/CharacterModel.h"
#include "sound/SoundBank.h"

namespace {

using namespace plimbo;

// A window demo whose Demo object is at once the window's listener, the host and the dropped-file
// loader for MainWindowEvents: each window event is logged (some are not), then forwarded to that
// handler, which works on Demo's own view, mouse, animation and run state by reference. The main
// loop calls render on each paced frame. render turns the current animation frame into a disc
// radius and presents a new bitmap only when that radius changes or a refresh is asked for. main
// reads the options, makes and places the window, runs the loop, then takes the window down before
// the log is closed.
FILE* gLog = nullptr;

// Writes nothing until --log has opened a file; the flush after each line lets a reader see the
// log while the demo still runs.
void logLine(const std::string& line) {
    if (gLog != nullptr) {
        std::fprintf(gLog, "%s\n", line.c_str());
        std::fflush(gLog);
    }
}

// Window x and y, screen x and y, then the key state, separated by spaces.
std::string describe(const platform::MouseEvent& e) {
    return std::to_string(e.x) + " " + std::to_string(e.y) + " " + std::to_string(e.screen.x) +
           " " + std::to_string(e.screen.y) + " " + std::to_string(e.keyState);
}

// Disc colour, straight: orange.
constexpr double kRed = 230.0;
constexpr double kGreen = 140.0;
constexpr double kBlue = 30.0;
// Pixels over which coverage falls from 1 to 0; coverage is 0.5 exactly at the radius.
constexpr double kSoftEdge = 6.0;

// Bottom-up premultiplied BGRA.
std::vector<std::uint8_t> discFrame(int width, int height, double radius) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height * 4, 0);
    const double cx = width / 2.0;
    const double cy = height / 2.0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Distance is measured from each pixel's centre, hence the 0.5 offsets.
            const double distance = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            // With radius 40: distance 37 gives 3/6 + 0.5 = 1, distance 40 gives 0.5, and distance
            // 43 gives 0; the clamp keeps results in 0 to 1.
            double coverage = (radius - distance) / kSoftEdge + 0.5;
            coverage = coverage < 0.0 ? 0.0 : (coverage > 1.0 ? 1.0 : coverage);
            // Row y goes to row height-1-y, so the top of the image is stored last, as the
            // bottom-up layout needs.
            std::uint8_t* pixel =
                &bytes[(static_cast<std::size_t>(height - 1 - y) * width + x) * 4];
            // Each colour is scaled by coverage, the same factor as alpha, which makes the pixel
            // premultiplied; bytes are in blue, green, red, alpha order.
            pixel[0] = static_cast<std::uint8_t>(std::lround(kBlue * coverage));
            pixel[1] = static_cast<std::uint8_t>(std::lround(kGreen * coverage));
            pixel[2] = static_cast<std::uint8_t>(std::lround(kRed * coverage));
            pixel[3] = static_cast<std::uint8_t>(std::lround(255.0 * coverage));
        }
    }
    return bytes;
}

struct Demo final : MainWindowHost, DroppedFileLoader, platform::MainWindowListener {
    // MainWindowEvents is handed references to the members above it; they are declared before
    // events, so they are built first. The Demo serves as both the host and the file loader.
    Demo()
        : events(MainWindowState{view, mouse, rotX, rotY, dragAxes, model, animation, sounds,
                                 windowPosition, runState},
                 *this, *this, clock) {
        // Frames run from 0 to 20, starting at 5, so the first disc has radius 30 + 2·5 = 40.
        animation.startFrame = 0;
        animation.endFrame = 20;
        animation.frame = 5.0;
    }

    void render() {
        // A pick request is logged with the mouse position and cleared, so it is reported once.
        if (view.pickMode != 0) {
            logLine("pick " + std::to_string(view.pickMode) + " " + std::to_string(mouse.x) + " " +
                    std::to_string(mouse.y));
            view.pickMode = 0;
        }
        // The frame is rounded half up: frame 5.4 gives trunc(5.9) = 5 and radius 40; frame 5.6
        // gives 6 and radius 42.
        const double radius = 30.0 + 2.0 * std::trunc(animation.frame + 0.5);
        // Nothing is drawn before a window exists. After that, a draw happens only on a refresh
        // request or a new radius, and the refresh flag is consumed here.
        if (window != nullptr && (mouse.refresh || radius != shownRadius)) {
            mouse.refresh = false;
            shownRadius = radius;
            const auto bytes = discFrame(width, height, radius);
            window->present(bytes.data(), width, height, 255);
        }
    }

    // MainWindowHost
    void renderNow() override { render(); }
    void stopTime(bool stopped) override { logLine(stopped ? "stop" : "resume"); }
    void openDeveloperMenu(int x, int y) override {
        logLine("menu " + std::to_string(x) + " " + std::to_string(y));
    }
    void repositionBalloon(int x, int y) override {
        logLine("balloon " + std::to_string(x) + " " + std::to_string(y));
    }
    // Also the window's report of a text drop: both mean the same.
    void textDropped(const std::string& utf8) override { logLine("text " + utf8); }

    // DroppedFileLoader
    bool loadDataFile(const std::string& path) override {
        logLine("load " + path);
        // Every dropped path is reported as loaded.
        return true;
    }
    void reloadTextures() override { logLine("textures"); }

    // The window's events: logged, then handled.
    void mousePressed(platform::MouseButton button, platform::ClickKind kind,
                      const platform::MouseEvent& e) override {
        logLine(std::string(kind == platform::ClickKind::Double ? "double " : "press ") +
                std::to_string(static_cast<int>(button)) + " " + describe(e));
        events.mousePressed(button, kind, e);
    }
    void mouseReleased(platform::MouseButton button, const platform::MouseEvent& e) override {
        logLine("release " + std::to_string(static_cast<int>(button)) + " " + describe(e));
        events.mouseReleased(button, e);
    }
    // These events go straight to the handler without a log line of their own.
    void mouseMoved(const platform::MouseEvent& e) override { events.mouseMoved(e); }
    void mouseLeft() override { events.mouseLeft(); }
    void captureLost() override { events.captureLost(); }
    void keyPressed(int virtualKey) override {
        logLine("key " + std::to_string(virtualKey));
        events.keyPressed(virtualKey);
    }
    void characterTyped(char32_t c) override { events.characterTyped(c); }
    void windowMoved(int x, int y) override {
        logLine("moved " + std::to_string(x) + " " + std::to_string(y));
        events.windowMoved(x, y);
    }
    void exposed() override { events.exposed(); }
    void filesDropped(const std::vector<std::string>& paths) override {
        events.filesDropped(paths);
    }
    void windowDestroyed() override {
        logLine("destroyed");
        events.windowDestroyed();
    }

    platform::SteadyClock clock;
    ViewControl view;
    MouseState mouse;
    float rotX = 0.0f;
    float rotY = 0.0f;
    std::int32_t dragAxes = 0;
    CharacterModel model;
    AnimationManager animation;
    SoundBank sounds;
    WindowPosition windowPosition;
    RunState runState = RunState::Running;
    MainWindowEvents events;
    platform::MainWindow* window = nullptr;
    int width = 240;
    int height = 320;
    // Radius is always 30 plus an even whole number, so -1 never matches, and the first render
    // with a window always draws.
    double shownRadius = -1.0;
};

}  // namespace

int main(int argc, char** argv) {
    platform::qt::preferX11();
    QApplication application(argc, argv);

    ViewerSettings settings;
    settings.winX = 100;
    settings.winY = 100;
    auto demo = std::make_unique<Demo>();
    // Options are read in pairs. A last option without a value is ignored, an unknown one is
    // skipped along with its value, and fields sscanf cannot match keep their previous values.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const char* value = argv[i + 1];
        if (option == "--position") {
            std::sscanf(value, "%d,%d", &settings.winX, &settings.winY);
        } else if (option == "--size") {
            std::sscanf(value, "%dx%d", &demo->width, &demo->height);
        } else if (option == "--log") {
            // The log opens in append mode, so lines from earlier runs are kept. If opening fails,
            // gLog stays null and logging stays off.
            gLog = std::fopen(value, "a");
        }
    }

    platform::qt::QtMainWindowFactory factory;
    platform::MainWindowOptions options;
    options.title = "Plimbo ぷりんぼ";
    options.className = "mayaviewer";
    options.x = settings.winX;
    options.y = settings.winY;
    options.width = demo->width;
    options.height = demo->height;
    // The demo's own object is the listener: it logs each event, then hands
    // it to the real handling.
    platform::MainWindowListener& listener = *demo;
    std::unique_ptr<platform::MainWindow> window = factory.createMainWindow(options, listener);
    if (window == nullptr) {
        std::fprintf(stderr, "no window\n");
        return 1;
    }
    // Both the render target and the event handler are given the window before it is shown.
    demo->window = window.get();
    demo->events.attach(window.get());

    DisplayGeometry geometry;
    // Without a primary screen, the screen size in geometry keeps its default.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        geometry.screenWidth = screen->geometry().width();
        geometry.screenHeight = screen->geometry().height();
    }
    geometry.windowWidth = demo->width;
    geometry.windowHeight = demo->height;
    placeMainWindow(settings, geometry, *window);
    window->setStaysOnTop(true);
    window->show();
    logLine("shown");

    platform::qt::QtEventLoop eventLoop;
    FramePacer pacer;
    pacer.setTiming(frameTimingFor(30));
    // The loop calls render on each paced frame at 30 frames per second and returns when the run
    // state lets it.
    runMainLoop(
        MainLoopParts{demo->runState, pacer, eventLoop, demo->clock, [&] { demo->render(); }});

    // The window is hidden and disconnected from the handler and from render before it is
    // destroyed, so no later call reaches a freed window.
    window->hide();
    demo->events.attach(nullptr);
    demo->window = nullptr;
    window.reset();
    logLine("quit");
    if (gLog != nullptr) {
        std::fclose(gLog);
    }
    // Exits with 0 only when the loop ended on Quit, with 2 otherwise; 1 is already used when the
    // window could not be made.
    return demo->runState == RunState::Quit ? 0 : 2;
}
