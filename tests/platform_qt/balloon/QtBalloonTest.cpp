/*
 * Runs the balloon with its Qt back end. A CTextMessageWin is fed by fake clock, random source and
 * viewer but uses the real Qt window factory, text metrics and link opener. The tests then find
 * its top-level widgets by object name, read their pixels, and send them key and mouse events. One
 * QApplication, built by a global environment before the first test and destroyed after the last,
 * serves every test. The tail images, the font pixel sizes and the link filtering are checked on
 * their own. The font check is repeated at other densities by running this same executable again
 * under Qt's offscreen platform with a generated screen config.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QFontDatabase>
#include <QFontInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QUrl>
#include <QWidget>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "balloon/CTextMessageWin.h"
#include "balloon_fakes/BalloonFakes.h"
#include "platform/qt/QtBalloonFonts.h"
#include "platform/qt/QtBalloonTail.h"
#include "platform/qt/QtBalloonTextMetrics.h"
#include "platform/qt/QtBalloonWindowFactory.h"
#include "platform/qt/QtLinkOpener.h"
#include "support/FakePlatform.h"
#include "xml/CodePageConversion.h"

namespace plimbo {
namespace {

using platform::BalloonFont;
using platform::BalloonKeyEvent;
using platform::BalloonTailSide;
using platform::qt::QtBalloonTail;

// Widgets need a QApplication, and one instance must outlive all the tests, so it lives in a
// global environment rather than a fixture.
class QtApplicationEnvironment final : public ::testing::Environment {
  public:
    void SetUp() override { application_ = std::make_unique<QApplication>(argc_, argv_); }
    void TearDown() override { application_.reset(); }

  private:
    // QApplication keeps references to argc and argv for as long as it lives, so both live in the
    // environment object rather than on the stack.
    int argc_ = 1;
    char name_[16] = "qt_balloon";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> application_;
};
// gtest owns the environment once it is added. The variable only makes the registration run during
// static initialisation.
[[maybe_unused]] const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

// Returns null when no top-level widget has that name. The close test relies on this to see that
// the windows are gone.
QWidget* topLevel(const char* name) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String(name)) {
            return widget;
        }
    }
    return nullptr;
}

// Both an alpha of 255 and all channels below 96 are required, so anti-aliased edges and mid-greys
// count as neither dark nor white.
bool isDark(QRgb pixel) {
    return qAlpha(pixel) == 255 && qRed(pixel) < 96 && qGreen(pixel) < 96 && qBlue(pixel) < 96;
}

bool isWhite(QRgb pixel) {
    return qAlpha(pixel) == 255 && qRed(pixel) == 255 && qGreen(pixel) == 255 &&
           qBlue(pixel) == 255;
}

class QtBalloonTest : public ::testing::Test {
  protected:
    // The viewer and its position are set before create(nullptr), so the balloon is built against
    // them.
    QtBalloonTest() {
        viewer.balloonObject = &balloon;
        viewer.position = {100, 300};
        balloon.create(nullptr);
    }

    void say(const char* utf8Text, const char* utf8Title = nullptr) {
        // The balloon takes CP932 bytes, so the UTF-8 test strings are converted first.
        const std::string text = utf8ToCp932(utf8Text);
        const std::string title = utf8Title != nullptr ? utf8ToCp932(utf8Title) : std::string();
        balloon.show("http://example.com/", text, 0,
                     utf8Title != nullptr ? std::optional<std::string_view>(title) : std::nullopt);
        // Layout runs before Paint, so the geometry checked below is already settled.
        balloon.render(BalloonRender::Layout);
        balloon.render(BalloonRender::Paint);
    }

    testing::FakePlatform platform;
    platform::qt::QtBalloonWindowFactory factory;
    platform::qt::QtBalloonTextMetrics metrics;
    testing::RecordingLinkOpener opener;
    testing::ScriptedViewer viewer;
    CTextMessageWin balloon{
        viewer, BalloonServices{platform.clock, platform.random, factory, metrics, opener}};
};

TEST_F(QtBalloonTest, ShownBalloonIsWhiteWithDarkTextAndTransparentCorners) {
    say("こんにちは、世界！<br>二行目です", "Plimbo");
    QWidget* body = topLevel("message");
    QWidget* tail = topLevel("balloon");
    ASSERT_NE(body, nullptr);
    ASSERT_NE(tail, nullptr);
    EXPECT_TRUE(body->isVisible());
    EXPECT_TRUE(tail->isVisible());
    EXPECT_TRUE(body->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(body->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_EQ(body->geometry(), QRect(balloon.balloonX(), balloon.balloonY(),
                                      balloon.balloonWidth(), balloon.balloonHeight()));
    // The 32x32 tail starts on the body's last row, overlapping it by one pixel.
    EXPECT_EQ(tail->geometry(),
              QRect(balloon.balloonX(), balloon.balloonY() + balloon.balloonHeight() - 1, 32, 32));

    // Converting to ARGB32 makes qAlpha report the real transparency of the grabbed pixels.
    const QImage image = body->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), body->size());
    const int w = image.width();
    const int h = image.height();
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(w - 1, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(0, h - 1)), 0);
    EXPECT_EQ(qAlpha(image.pixel(w - 1, h - 1)), 0);
    EXPECT_TRUE(isDark(image.pixel(w / 2, 0))) << "top outline";
    EXPECT_TRUE(isDark(image.pixel(0, h / 2))) << "left outline";
    EXPECT_TRUE(isWhite(image.pixel(w - 4, h / 2))) << "inside, right of the text";

    int dark = 0;
    int white = 0;
    // A two-pixel margin keeps the outline out of the dark count, leaving mostly text.
    for (int y = 2; y < h - 2; ++y) {
        for (int x = 2; x < w - 2; ++x) {
            dark += isDark(image.pixel(x, y)) ? 1 : 0;
            white += isWhite(image.pixel(x, y)) ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 100) << "the text is drawn";
    EXPECT_GT(white, dark) << "on a white body";
}

TEST_F(QtBalloonTest, KeysAndDoubleClicksReachTheBalloon) {
    say("link");
    QWidget* body = topLevel("message");
    ASSERT_NE(body, nullptr);
    std::vector<BalloonKeyEvent> keys;
    balloon.setKeySink([&](const BalloonKeyEvent& key) { keys.push_back(key); });
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(body, &space);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    QApplication::sendEvent(body, &escape);
    // Each press gives a KeyDown and then a Character, so two presses give four reports. The
    // virtual keys are 0x20 for space and 0x1B for escape.
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[0].kind, BalloonKeyEvent::Kind::KeyDown);
    EXPECT_EQ(keys[0].virtualKey, 0x20);
    EXPECT_EQ(keys[1].kind, BalloonKeyEvent::Kind::Character);
    EXPECT_EQ(keys[1].character, U' ');
    EXPECT_EQ(keys[2].virtualKey, 0x1B);

    const QPointF inside(5, 5);
    // A double-click inside the body must open the URL passed to show() and nothing else.
    QMouseEvent click(QEvent::MouseButtonDblClick, inside, body->mapToGlobal(inside),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(body, &click);
    EXPECT_EQ(opener.opened, std::vector<std::string>{"http://example.com/"});
}

// Fault guarded: a key that makes the program close the balloon's windows
// deleted the window inside its own key handler.
TEST_F(QtBalloonTest, WindowsMayBeClosedFromTheirOwnKeyReport) {
    say("bye");
    QWidget* body = topLevel("message");
    ASSERT_NE(body, nullptr);
    // The sink tears the windows down while the body is still handling the key that triggered it.
    balloon.setKeySink([&](const BalloonKeyEvent&) { balloon.destroyWindows(); });
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    QApplication::sendEvent(body, &escape);
    EXPECT_FALSE(balloon.hasWindows());
    // Runs pending deferred deletions, so any widget scheduled with deleteLater is gone before the
    // name lookups.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(topLevel("message"), nullptr);
    EXPECT_EQ(topLevel("balloon"), nullptr);
}

TEST(QtBalloonTailTest, TailsAreMirrorWedgesOnTransparentGround) {
    const QImage right = QtBalloonTail::tailImage(BalloonTailSide::ToRight);
    const QImage left = QtBalloonTail::tailImage(BalloonTailSide::ToLeft);
    ASSERT_EQ(right.size(), QSize(32, 32));
    // On the right-pointing tail, the top row is black at x = 0 and x = 14 with white between, and
    // transparent beyond. The tip is dark at (29, 29), and the last two rows are fully
    // transparent.
    EXPECT_EQ(right.pixel(0, 0), qRgba(0, 0, 0, 255));
    EXPECT_EQ(right.pixel(14, 0), qRgba(0, 0, 0, 255));
    EXPECT_EQ(right.pixel(7, 0), qRgba(255, 255, 255, 255));
    EXPECT_EQ(qAlpha(right.pixel(20, 0)), 0);
    EXPECT_EQ(right.pixel(29, 29), qRgba(0, 0, 0, 255));
    for (int x = 0; x < 32; ++x) {
        EXPECT_EQ(qAlpha(right.pixel(x, 30)), 0);
        EXPECT_EQ(qAlpha(right.pixel(x, 31)), 0);
    }
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // Every pixel of the left tail equals the right tail's pixel at x mirrored as 31 - x.
            ASSERT_EQ(left.pixel(x, y), right.pixel(31 - x, y)) << x << "," << y;
        }
    }
}

TEST(QtBalloonFontTest, JapaneseGothicAtTheScreensPointSizes) {
    // Without a primary screen the sizes are judged against 96 dpi.
    const double dpi = QGuiApplication::primaryScreen() != nullptr
                           ? QGuiApplication::primaryScreen()->logicalDotsPerInchY()
                           : 96.0;
    const QFont body = platform::qt::balloonFont(BalloonFont::Body);
    const QFont title = platform::qt::balloonFont(BalloonFont::Title);
    // 9 and 11 points, worked out for the screens one meets: a point is a
    // 72nd of an inch, and a pixel size is rounded to the nearest.
    struct Sizes {
        double dpi;
        int body;
        int title;
    };
    // Pixel size is points * dpi / 72, rounded. At 96 dpi, 9 points gives 12 and 11 points gives
    // 14.67, which rounds to 15. At 192 dpi they give 24 and 29.33, which rounds to 29.
    const Sizes table[] = {{72, 9, 11}, {96, 12, 15}, {120, 15, 18}, {144, 18, 22}, {192, 24, 29}};
    const auto row = std::find_if(std::begin(table), std::end(table),
                                  [dpi](const Sizes& sizes) { return sizes.dpi == dpi; });
    ASSERT_NE(row, std::end(table)) << "no sizes worked out for " << dpi << " dpi";
    // The parent run at 767 looks for this exact line in the child's output.
    std::printf("balloon fonts for a screen of %g dpi\n", dpi);
    EXPECT_EQ(body.pixelSize(), row->body) << dpi << " dpi";
    EXPECT_EQ(title.pixelSize(), row->title) << dpi << " dpi";
    EXPECT_EQ(body.weight(), QFont::Normal);
    EXPECT_EQ(title.weight(), QFont::Bold);
    // The family is only checked where IPAGothic is installed, so the test still runs on machines
    // without it.
    if (QFontDatabase::families().contains(QStringLiteral("IPAGothic"))) {
        EXPECT_EQ(QFontInfo(body).family(), QStringLiteral("IPAGothic"));
    }

    const platform::qt::QtBalloonTextMetrics metrics;
    const auto empty = metrics.measure(BalloonFont::Body, "");
    EXPECT_EQ(empty.width, 0);
    EXPECT_GT(empty.height, 0);
    const auto one = metrics.measure(BalloonFont::Body, "\xE3\x81\x82");  // hiragana a
    const auto two = metrics.measure(BalloonFont::Body, "\xE3\x81\x82\xE3\x81\x82");
    EXPECT_GT(one.width, 0);
    EXPECT_EQ(two.width, 2 * one.width);  // full-width glyphs of a fixed-pitch face
    EXPECT_GT(metrics.measure(BalloonFont::Title, "Ab").height, empty.height);
}

// The sizes above on screens of other densities: this test program run
// again on an offscreen screen configured with that many dots per inch (and
// Qt's own scaling off, as the program runs, so the screen reports them).
TEST(QtBalloonFontTest, TheSizesFollowTheScreensDotsPerInch) {
    // The values 72 and 144 are densities a normal test run would not report.
    for (const int dpi : {72, 144}) {
        SCOPED_TRACE(dpi);
        const std::string config = ::testing::TempDir() + "plimbo-offscreen-" +
                                   std::to_string(dpi) + "dpi-" + std::to_string(::getpid()) +
                                   ".json";
        // The config describes a single 1024x768 screen whose logical dpi is the value under test.
        std::ofstream(config) << "{\"screens\": [{\"name\": \"dense\", \"x\": 0, \"y\": 0, "
                                 "\"width\": 1024, \"height\": 768, \"logicalDpi\": "
                              << dpi << ", \"logicalBaseDpi\": 96, \"dpr\": 1}]}";
        const std::string command =
            "QT_ENABLE_HIGHDPI_SCALING=0 QT_QPA_PLATFORM=offscreen:configfile=" + config +
            " /proc/" + std::to_string(::getpid()) +
            "/exe --gtest_filter=QtBalloonFontTest.JapaneseGothicAtTheScreensPointSizes 2>&1";
        FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        char chunk[512];
        while (std::fgets(chunk, sizeof chunk, pipe) != nullptr) {
            output += chunk;
        }
        // pclose gives the shell's exit status, which is 0 only when the child's test passed.
        const int status = ::pclose(pipe);
        std::remove(config.c_str());
        EXPECT_EQ(status, 0) << output;
        EXPECT_NE(output.find("for a screen of " + std::to_string(dpi) + " dpi"), std::string::npos)
            << output;
    }
}

// Q_OBJECT lets setUrlHandler find the slot by name. The .moc include at the end of the file
// supplies the generated code.
class UrlCatcher final : public QObject {
    Q_OBJECT
  public:
    std::vector<QUrl> caught;
  public slots:
    void catchUrl(const QUrl& url) { caught.push_back(url); }
};

TEST(QtLinkOpenerTest, HandsOnlyWebLinksToTheDesktop) {
    UrlCatcher catcher;
    for (const char* scheme : {"http", "https", "file", "javascript", "mailto"}) {
        // With handlers set, QDesktopServices calls the catcher instead of launching anything, for
        // every scheme tried.
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "catchUrl");
    }
    platform::qt::QtLinkOpener opener;
    // Only http and https links with a valid host are accepted, and the scheme's letter case does
    // not matter.
    EXPECT_TRUE(opener.openLink("https://example.com/a?b=c"));
    EXPECT_TRUE(opener.openLink("HTTP://Example.com/"));
    EXPECT_FALSE(opener.openLink("file:///etc/passwd"));
    EXPECT_FALSE(opener.openLink("javascript:alert(1)"));
    EXPECT_FALSE(opener.openLink("mailto:someone@example.com"));
    EXPECT_FALSE(opener.openLink("http://"));
    EXPECT_FALSE(opener.openLink("http://exa mple.com/"));
    for (const char* scheme : {"http", "https", "file", "javascript", "mailto"}) {
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    // Exactly the two accepted links reached the desktop; every refused one stopped in the opener.
    ASSERT_EQ(catcher.caught.size(), 2u);
    EXPECT_EQ(catcher.caught[0], QUrl(QStringLiteral("https://example.com/a?b=c")));
    // QUrl lowercases the host, so "Example.com" compares as "example.com".
    EXPECT_EQ(catcher.caught[1].host(), QStringLiteral("example.com"));
}

}  // namespace
}  // namespace plimbo

#include "QtBalloonTest.moc"
