/*
 * Drives a real QtMainWindow widget with synthetic Qt events and checks what it reports to a
 * RecordingListener, which writes each callback as one text line. A single QApplication, set up as
 * a global test environment, serves every test. Each test calls make() to build the window at
 * (100, 50) with size 40x30, drain the startup events and clear the log, then sends mouse, key,
 * drag, drop and close events straight to the widget. Frames are handed over as bottom-up
 * premultiplied bytes through present(), and the tests inspect the painted picture, the click
 * region, the mouse capture and the window's position.
 */
#include "platform/qt/QtMainWindow.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/QtMainWindowFactory.h"
#include "platform/qt/QtMainWindowWidget.h"

namespace plimbo::platform::qt {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

// Unlike a fixture, this environment creates one QApplication before the first test and destroys
// it after the last. argc_ and argv_ are members because QApplication keeps referring to them for
// its whole life.
class QtApplicationEnvironment final : public ::testing::Environment {
  public:
    void SetUp() override { application_ = std::make_unique<QApplication>(argc_, argv_); }
    void TearDown() override { application_.reset(); }

  private:
    int argc_ = 1;
    char name_[16] = "qt_main_window";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> application_;
};
// Registering from a static initialiser runs before the tests start, and gtest then owns the
// environment and deletes it. The pointer itself is never used.
[[maybe_unused]] const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

// Formats an event as "x,y @screenX,screenY kKeyState", the form the expected log lines are
// written in.
std::string describe(const MouseEvent& e) {
    return std::to_string(e.x) + "," + std::to_string(e.y) + " @" + std::to_string(e.screen.x) +
           "," + std::to_string(e.screen.y) + " k" + std::to_string(e.keyState);
}

class RecordingListener final : public MainWindowListener {
  public:
    // Logs the press first and then calls onPress, so a test can act from inside the press the way
    // the program does, for example by starting a window move.
    void mousePressed(MouseButton button, ClickKind kind, const MouseEvent& event) override {
        log.push_back(std::string(kind == ClickKind::Double ? "double " : "press ") + name(button) +
                      " " + describe(event));
        if (onPress) {
            onPress(button);
        }
    }
    void mouseReleased(MouseButton button, const MouseEvent& event) override {
        log.push_back("release " + name(button) + " " + describe(event));
    }
    void mouseMoved(const MouseEvent& event) override { log.push_back("move " + describe(event)); }
    void mouseLeft() override { log.push_back("left"); }
    void captureLost() override { log.push_back("captureLost"); }
    void keyPressed(int virtualKey) override { log.push_back("key " + std::to_string(virtualKey)); }
    void characterTyped(char32_t character) override {
        log.push_back("char " + std::to_string(static_cast<int>(character)));
    }
    void windowMoved(int x, int y) override {
        log.push_back("moved " + std::to_string(x) + "," + std::to_string(y));
    }
    void exposed() override { log.push_back("exposed"); }
    void filesDropped(const std::vector<std::string>& paths) override {
        std::string line = "files";
        for (const std::string& path : paths) {
            line += " " + path;
        }
        log.push_back(line);
    }
    void textDropped(const std::string& utf8) override { log.push_back("text " + utf8); }
    void windowDestroyed() override { log.push_back("destroyed"); }

    // Buttons the log names are L, R and M; Other and any other value print as "other".
    static std::string name(MouseButton button) {
        switch (button) {
            case MouseButton::Left:
                return "L";
            case MouseButton::Right:
                return "R";
            case MouseButton::Middle:
                return "M";
            case MouseButton::Other:
                break;
        }
        return "other";
    }

    std::vector<std::string> log;
    std::function<void(MouseButton)> onPress;
};

// Bottom-up premultiplied bytes of a width x height frame: an opaque blue
// square in the top left quarter, the rest transparent.
std::vector<std::uint8_t> squareFrame(int width, int height, std::uint8_t alpha = 255) {
    // Zero-filled, so everything outside the square is transparent black.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height * 4, 0);
    // Only rows y < height/2 and columns x < width/2 are filled, measured from the top. For 40x30
    // that is the region (0, 0, 20, 15) the tests expect.
    for (int y = 0; y < height / 2; ++y) {
        for (int x = 0; x < width / 2; ++x) {
            std::uint8_t* pixel = &bytes[((height - 1 - y) * width + x) * 4];
            // Blue equals alpha, so after unpremultiplying the square shows as full blue whatever
            // its alpha.
            pixel[0] = alpha;  // blue, premultiplied
            pixel[3] = alpha;
        }
    }
    return bytes;
}

class QtMainWindowTest : public ::testing::Test {
  protected:
    void make(std::optional<QtWindowTransparency> transparency = QtWindowTransparency::Composited) {
        MainWindowOptions options;
        options.title = "Plimbo ぷりんぼ";
        options.className = "mayaviewer";
        options.x = 100;
        options.y = 50;
        options.width = 40;
        options.height = 30;
        window = std::make_unique<QtMainWindow>(options, listener, transparency);
        // Creation may queue events; processing them and clearing the log keeps each test's log to
        // what the test itself caused.
        QApplication::processEvents();
        listener.log.clear();
    }

    QWidget& widget() { return *window->widget(); }

    void send(QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The screen position is the widget's position plus the local point: at (100, 50), local
        // (3, 4) is reported as @103,54.
        const QPoint global = widget().pos() + local;
        QMouseEvent event(type, QPointF(local), QPointF(local), QPointF(global), button, buttons,
                          modifiers);
        QApplication::sendEvent(&widget(), &event);
    }

    void key(int qtKey, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, qtKey, modifiers, text);
        QApplication::sendEvent(&widget(), &event);
    }

    // As a drag arrives: entering makes the window the drop's target.
    void drop(QMimeData& mime) {
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&widget(), &enter);
        // The window must accept the enter for this drag, or the drop below would reach a window
        // that did not agree to take it.
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&widget(), &event);
        // Drains anything the drop queued, so every report appears in the log before the test
        // checks it.
        QApplication::processEvents();
    }

    RecordingListener listener;
    std::unique_ptr<QtMainWindow> window;
};

TEST_F(QtMainWindowTest, CreatedHiddenFramelessOnTopAtItsPlace) {
    make();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(widget().windowTitle(), QString::fromUtf8("Plimbo ぷりんぼ"));
    const Qt::WindowFlags flags = widget().windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    // Compares only the window type bits, so other flags do not disturb the check.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);  // no taskbar entry
    EXPECT_TRUE(widget().testAttribute(Qt::WA_TranslucentBackground));
    // WindowRect holds edges, not a size: 100+40 gives right 140 and 50+30 gives bottom 80.
    EXPECT_EQ(window->frameRect(), (WindowRect{100, 50, 140, 80}));
    // The region stays empty until a frame has been presented.
    EXPECT_TRUE(window->region().isEmpty());  // nothing to click before a frame

    window->setTitle("other");
    EXPECT_EQ(widget().windowTitle(), QStringLiteral("other"));
    window->setStaysOnTop(false);
    // The window handle's flags are checked, so the change must reach the native window, not just
    // the widget's own flags.
    EXPECT_FALSE(widget().windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    window->setStaysOnTop(true);
    EXPECT_TRUE(widget().windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(QtMainWindowTest, ShowReportsExposureFromTheQueueAndMovesAreReported) {
    make();
    window->show();
    // Exposure comes through the event queue, so nothing is reported until events are processed.
    EXPECT_THAT(listener.log, Not(Contains("exposed")));
    QApplication::processEvents();
    EXPECT_THAT(listener.log, Contains("exposed"));
    EXPECT_TRUE(window->isVisible());
    listener.log.clear();
    window->move(300, 120);
    QApplication::processEvents();
    EXPECT_THAT(listener.log, Contains("moved 300,120"));
    // After a move to (300, 120) the same 40x30 size gives right 340 and bottom 150.
    EXPECT_EQ(window->frameRect(), (WindowRect{300, 120, 340, 150}));
    window->hide();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(QtMainWindowTest, PaintsThePresentedFrameTopRowFirst) {
    make();
    window->show();
    const auto bytes = squareFrame(40, 30);
    window->present(bytes.data(), 40, 30, 255);
    // grab() renders the widget into a pixmap, and the conversion to straight ARGB makes the pixel
    // values easy to compare.
    const QImage shown = widget().grab().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(shown.size(), QSize(40, 30));
    EXPECT_EQ(shown.pixel(0, 0), 0xFF0000FFu);
    // (19,14) is the last pixel inside the square and (20,14) the first outside it, so the painted
    // picture keeps the rows in order and is not mirrored.
    EXPECT_EQ(shown.pixel(19, 14), 0xFF0000FFu);
    EXPECT_EQ(qAlpha(shown.pixel(20, 14)), 0);
    EXPECT_EQ(qAlpha(shown.pixel(5, 29)), 0);

    // Translucent: the whole picture at 160 / 255.
    window->present(bytes.data(), 40, 30, 160);
    const QImage faded = widget().grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(faded.pixel(3, 3)), 160);
    // The stored pixel is premultiplied blue 160 at alpha 160; converting to straight colour
    // brings blue back to 255.
    EXPECT_EQ(qBlue(faded.pixel(3, 3)), 255);  // unpremultiplied by the conversion
}

TEST_F(QtMainWindowTest, RegionFollowsTheAlphaAndIsOnlyRecomputedWhenItChanges) {
    make();
    const auto square = squareFrame(40, 30);
    window->present(square.data(), 40, 30, 255);
    EXPECT_EQ(window->region(), QRegion(0, 0, 20, 15));
    // regionUpdates counts how often the region was recomputed, and this baseline lets later
    // frames show whether they caused one.
    const int updates = window->regionUpdates();

    window->present(square.data(), 40, 30, 160);  // same alpha, new opacity
    auto recoloured = square;
    // Byte 1 of pixel (3, 3): top row 3 is stored row 26 of 30, and byte 1 is green. The alpha
    // stays the same, so no recompute is due.
    recoloured[((29 - 3) * 40 + 3) * 4 + 1] = 77;  // green of one pixel
    window->present(recoloured.data(), 40, 30, 255);
    EXPECT_EQ(window->regionUpdates(), updates);

    const auto faint = squareFrame(40, 30, 40);
    window->present(faint.data(), 40, 30, 255);
    // Alpha 40 instead of 255 changes the alpha, so exactly one recompute happens even though the
    // covered pixels stay the same.
    EXPECT_EQ(window->regionUpdates(), updates + 1);
    EXPECT_EQ(window->region(), QRegion(0, 0, 20, 15));  // any coverage takes clicks

    // A frame it cannot take changes nothing.
    window->present(nullptr, 40, 30, 255);
    window->present(square.data(), 0, 30, 255);
    EXPECT_EQ(window->regionUpdates(), updates + 1);
    // The refused frames neither replaced the stored frame nor touched the region.
    EXPECT_EQ(window->frame().size(), QSize(40, 30));
}

TEST_F(QtMainWindowTest, ShapedWindowCutsAtHalfCoverageAndShowsOpaqueColour) {
    make(QtWindowTransparency::Shaped);
    const auto faint = squareFrame(40, 30, 100);
    window->present(faint.data(), 40, 30, 255);
    // With alpha 100 no pixel reaches the shaped threshold, but with 200 the whole square does, so
    // the cut lies above 100 and at most 200.
    EXPECT_TRUE(window->region().isEmpty());
    const auto strong = squareFrame(40, 30, 200);
    window->present(strong.data(), 40, 30, 160);
    EXPECT_EQ(window->region(), QRegion(0, 0, 20, 15));
    const QImage shown = widget().grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // Although the frame's alpha is 200 and the constant alpha 160, the shaped picture is fully
    // opaque blue.
    EXPECT_EQ(shown.pixel(2, 2), 0xFF0000FFu);
}

TEST_F(QtMainWindowTest, MouseEventsCarryKeyStateAndBothCoordinates) {
    make();
    send(QEvent::MouseButtonPress, {3, 4}, Qt::RightButton, Qt::RightButton, Qt::ControlModifier);
    send(QEvent::MouseMove, {8, 2}, Qt::NoButton, Qt::RightButton | Qt::MiddleButton,
         Qt::ShiftModifier);
    send(QEvent::MouseButtonRelease, {8, 2}, Qt::RightButton, Qt::NoButton);
    send(QEvent::MouseButtonDblClick, {1, 1}, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonPress, {1, 1}, Qt::BackButton, Qt::BackButton);
    // The key state gives the buttons held after the event together with the modifiers: the
    // release reports k0 because no button is still down, and Back is named "other" but still sets
    // its own bit.
    EXPECT_THAT(listener.log, ElementsAre("press R 3,4 @103,54 k10", "move 8,2 @108,52 k22",
                                          "release R 8,2 @108,52 k0", "double L 1,1 @101,51 k1",
                                          "press other 1,1 @101,51 k32"));
}

TEST_F(QtMainWindowTest, KeysGiveTheVirtualKeyThenTheCharacters) {
    make();
    key(Qt::Key_Escape, QStringLiteral("\x1b"));
    key(Qt::Key_Space, QStringLiteral(" "));
    key(Qt::Key_Q, QStringLiteral("q"));
    key(Qt::Key_Comma, QStringLiteral(","));
    key(Qt::Key_F1, QString());
    // Each key first reports its virtual key, then its character if the event carries text. Q
    // reports 81 but the character 113; comma has no virtual key (0) but still types its
    // character, and F1 has no text, so only "key 0" follows.
    EXPECT_THAT(listener.log, ElementsAre("key 27", "char 27", "key 32", "char 32", "key 81",
                                          "char 113", "key 0", "char 44", "key 0"));
}

TEST_F(QtMainWindowTest, WindowMovesWithThePointerWhenTheWindowManagerCannot) {
    make();
    window->show();
    QApplication::processEvents();
    // beginMove is called from inside the press callback, just as the program starts dragging its
    // window.
    listener.onPress = [this](MouseButton button) {
        if (button == MouseButton::Left) {
            window->beginMove();
        }
    };
    listener.log.clear();
    send(QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
    // Read after the press, so it is the position before any move.
    const QPoint start = widget().pos();
    // Global positions relative to where the press was, as the pointer moves.
    auto moveTo = [&](QPoint global) {
        const QPoint local = global - widget().pos();
        QMouseEvent event(QEvent::MouseMove, QPointF(local), QPointF(local), QPointF(global),
                          Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&widget(), &event);
    };
    moveTo(start + QPoint(10, 10) + QPoint(25, -7));
    moveTo(start + QPoint(10, 10) + QPoint(50, 30));
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(10, 10), QPointF(10, 10),
                        QPointF(widget().pos() + QPoint(10, 10)), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&widget(), &release);
    QApplication::processEvents();

    // Only the pointer's total travel of (50, 30) counts. The intermediate (25, -7) does not add
    // up, so the window ends at (150, 80).
    EXPECT_EQ(widget().pos(), start + QPoint(50, 30));
    // Only the press and the moves of the window are reported, no drag.
    ASSERT_FALSE(listener.log.empty());
    EXPECT_EQ(listener.log.front(), "press L 10,10 @110,60 k1");
    EXPECT_THAT(listener.log, Contains("moved 150,80"));
    for (const std::string& line : listener.log) {
        // rfind at 0 is a prefix test. "move " with its space matches pointer moves but not the
        // "moved" reports of the window.
        EXPECT_EQ(line.rfind("move ", 0), std::string::npos) << line;
        EXPECT_EQ(line.rfind("release", 0), std::string::npos) << line;
    }
    // Afterwards moves reach the listener again.
    listener.log.clear();
    send(QEvent::MouseMove, {2, 2}, Qt::NoButton, Qt::NoButton);
    // With the window now at (150, 80), local (2, 2) is reported on screen as @152,82.
    EXPECT_THAT(listener.log, ElementsAre("move 2,2 @152,82 k0"));
}

TEST_F(QtMainWindowTest, CaptureAndItsReleaseGrabAndLetGo) {
    make();
    window->show();
    QApplication::processEvents();
    window->captureMouse();
    EXPECT_EQ(QWidget::mouseGrabber(), &widget());
    window->releaseMouse();
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    // Releasing without a capture is a no-op and must not disturb another grab.
    window->releaseMouse();  // without a capture: nothing
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(QtMainWindowTest, ABoxOrAMenuThatOpensTakesTheCaptureAway) {
    make();
    window->show();
    QApplication::processEvents();
    // Each case takes the capture, shows the other widget and expects exactly one captureLost
    // report with no grabber left.
    const auto opens = [&](QWidget& other) {
        window->captureMouse();
        listener.log.clear();
        other.show();
        QApplication::processEvents();
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
        EXPECT_THAT(listener.log, ElementsAre("captureLost"));
        other.hide();
        QApplication::processEvents();
    };
    {
        SCOPED_TRACE("a modal box");
        QDialog box;
        box.setModal(true);
        opens(box);
    }
    {
        SCOPED_TRACE("a popup menu");
        QMenu menu;
        menu.addAction(QStringLiteral("item"));
        opens(menu);
    }
    {
        SCOPED_TRACE("another plain window keeps the capture, as does a box without one");
        QWidget plain;
        window->captureMouse();
        listener.log.clear();
        plain.show();
        QApplication::processEvents();
        EXPECT_EQ(QWidget::mouseGrabber(), &widget());
        window->releaseMouse();
        QDialog box;
        box.setModal(true);
        box.show();
        QApplication::processEvents();
        // Releasing before the modal box opened means there is no capture to lose, so the box
        // causes no report.
        EXPECT_THAT(listener.log, ::testing::IsEmpty());
    }
}

TEST_F(QtMainWindowTest, DroppedFilesInOrderAndOtherwiseText) {
    make();
    QMimeData files;
    // Only local files count as files: the web address among them is dropped, and the text is
    // ignored because files are present.
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.glj")),
                   QUrl(QStringLiteral("http://example.com/x")),
                   QUrl::fromLocalFile(QString::fromUtf8("/tmp/ぷりん/b.glj"))});
    files.setText(QStringLiteral("ignored"));
    drop(files);
    QMimeData link;
    link.setUrls({QUrl(QStringLiteral("http://example.com/feed.rss"))});
    // A single web link and no files is reported as text.
    drop(link);
    QMimeData text;
    text.setText(QString::fromUtf8("http://example.com/ぷ"));
    drop(text);
    // A link list as it comes over the wire, with a comment, line ends and
    // an address of another scheme first: its web address is the text, even
    // beside plain text (a browser's link title), escaped for the download.
    QMimeData list;
    // Lines starting with # and addresses of other schemes are skipped. The first web address wins
    // over the plain text and keeps its percent escapes.
    list.setData(QStringLiteral("text/uri-list"),
                 "# dragged\r\nftp://example.com/f\r\nhttps://example.com/a%20b/%E3%81%B7.rss\r\n");
    list.setText(QStringLiteral("The feed"));
    drop(list);
    // No web address in the list: the plain text stands.
    QMimeData other;
    other.setUrls({QUrl(QStringLiteral("mailto:someone@example.com"))});
    other.setText(QStringLiteral("http://example.com/plain\n"));
    // A list without a web address leaves the plain text, which is passed on as is, with its
    // trailing newline.
    drop(other);
    EXPECT_THAT(
        listener.log,
        ElementsAre("files /tmp/a.glj /tmp/ぷりん/b.glj", "text http://example.com/feed.rss",
                    "text http://example.com/ぷ", "text https://example.com/a%20b/%E3%81%B7.rss",
                    "text http://example.com/plain\n"));
}

TEST_F(QtMainWindowTest, ClosingFromOutsideAsksToQuitAndDestructionReportsToo) {
    make();
    window->show();
    QApplication::processEvents();
    QCloseEvent close;
    QApplication::sendEvent(&widget(), &close);
    // A close from outside is refused: the window stays up, and the listener is told through
    // windowDestroyed, leaving the decision to quit to the listener.
    EXPECT_FALSE(close.isAccepted());
    EXPECT_THAT(listener.log, Contains("destroyed"));
    EXPECT_TRUE(window->isVisible());
    listener.log.clear();
    window.reset();
    // Destroying the window reports once more, exactly once.
    EXPECT_THAT(listener.log, ElementsAre("destroyed"));
}

TEST_F(QtMainWindowTest, FactoryRefusesSizesWithoutPixels) {
    QtMainWindowFactory factory;
    MainWindowOptions options;
    options.width = 0;
    options.height = 10;
    // Zero width, and a side one past kMaxFrameSide, are rejected before any window is built.
    EXPECT_EQ(factory.createMainWindow(options, listener), nullptr);
    options.width = 10;
    options.height = kMaxFrameSide + 1;
    EXPECT_EQ(factory.createMainWindow(options, listener), nullptr);
    options.height = 10;
    auto made = factory.createMainWindow(options, listener);
    ASSERT_NE(made, nullptr);
    EXPECT_GT(made->doubleClickTimeMs(), 0u);
    // A successful creation makes no callbacks, so the listener sees nothing until events arrive.
    EXPECT_THAT(listener.log, IsEmpty());
}

TEST(QtMainWindowKeysTest, KeyStateMaskAndVirtualKeys) {
    // Forward maps to kMkXButton2, and Alt adds no bit to the mask.
    EXPECT_EQ(keyStateOf(Qt::LeftButton | Qt::ForwardButton, Qt::ShiftModifier | Qt::AltModifier),
              kMkLButton | kMkXButton2 | kMkShift);
    EXPECT_EQ(virtualKeyOf(Qt::Key_Z), 0x5A);
    EXPECT_EQ(virtualKeyOf(Qt::Key_5), 0x35);
    // Letters and digits map to their upper-case ASCII codes, and keys such as the period map to
    // 0.
    EXPECT_EQ(virtualKeyOf(Qt::Key_Period), 0);
}

}  // namespace
}  // namespace plimbo::platform::qt
