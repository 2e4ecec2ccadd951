/*
 * Checks that makeUnscaledApplication draws windows at one device pixel per window pixel while
 * leaving the environment's scaling variables as they were. Each test runs in its own process and
 * makes its own application. The first test uses a plain QApplication and shows the environment
 * alone would scale: a 240 x 320 widget reports a ratio of 2 and grabs at 480 x 640. The second
 * reads the variables back unchanged, then opens a QtMainWindow that reports a ratio of 1 and
 * grabs at its own size.
 */
#include "platform/qt/UnscaledApplication.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPixmap>
#include <QSize>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/QtMainWindow.h"

namespace plimbo::platform::qt {
namespace {

// Ignores every window event, so a window can be built with no behaviour behind it.
class NullListener final : public MainWindowListener {
  public:
    void mousePressed(MouseButton, ClickKind, const MouseEvent&) override {}
    void mouseReleased(MouseButton, const MouseEvent&) override {}
    void mouseMoved(const MouseEvent&) override {}
    void mouseLeft() override {}
    void captureLost() override {}
    void keyPressed(int) override {}
    void characterTyped(char32_t) override {}
    void windowMoved(int, int) override {}
    void exposed() override {}
    void filesDropped(const std::vector<std::string>&) override {}
    void textDropped(const std::string&) override {}
    void windowDestroyed() override {}
};

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "(unset)";
}

// Each test runs in a process of its own, so each makes the one application.
struct Application {
    // QApplication keeps references to argc and argv, so they must outlive it; name is a writable
    // array because argv holds char*, and argv ends with a null pointer.
    int argc = 1;
    char name[8] = "plimbo";
    char* argv[2] = {name, nullptr};
};

TEST(UnscaledApplication, TheEnvironmentAloneWouldScaleTheWidgets) {
    Application args;
    const QApplication application(args.argc, args.argv);
    QWidget widget;
    widget.resize(240, 320);
    EXPECT_DOUBLE_EQ(widget.devicePixelRatioF(), 2.0);
    EXPECT_EQ(widget.grab().size(), QSize(480, 640));
}

TEST(UnscaledApplication, WindowsMeasureInDevicePixelsAndTheUsersSettingsStay) {
    Application args;
    const auto application = makeUnscaledApplication(args.argc, args.argv);
    EXPECT_EQ(variable("QT_SCALE_FACTOR"), "2");
    EXPECT_EQ(variable("QT_ENABLE_HIGHDPI_SCALING"), "1");
    EXPECT_EQ(variable("QT_SCREEN_SCALE_FACTORS"), "(unset)");

    NullListener listener;
    const MainWindowOptions options{
        .title = "Plimbo", .className = "mayaviewer", .x = 0, .y = 0, .width = 240, .height = 320};
    QtMainWindow window(options, listener, QtWindowTransparency::Composited);
    EXPECT_DOUBLE_EQ(window.widget()->devicePixelRatioF(), 1.0);
    // A frame's pixels are the window's pixels.
    EXPECT_EQ(window.widget()->grab().size(), QSize(240, 320));
}

}  // namespace
}  // namespace plimbo::platform::qt
