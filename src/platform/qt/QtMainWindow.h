// The character's window on Qt: a frameless top-most tool window with a
// translucent background showing the renderer's frames. Clicks on fully
// transparent pixels reach what lies below through an input region cut from
// the frame's alpha (recomputed only when the alpha changed); without a
// compositing manager the window is cut to that shape instead.
#pragma once

#include <QImage>
#include <QRegion>

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/MainWindow.h"
#include "platform/MainWindowFactory.h"
#include "platform/qt/QtMainWindowFrame.h"

class QWidget;

namespace plimbo::platform::qt {

class QtMainWindowWidget;

// Frames, places and sizes are device pixels: the program's QApplication
// runs without Qt's high-DPI scaling (makeUnscaledApplication), so the
// widget's pixels are the screen's.
class QtMainWindow final : public MainWindow {
  public:
    // Milliseconds between two looks at whether a compositing manager runs.
    static constexpr int kCompositorCheckMs = 1000;

    // Creates the native window hidden at the options' place and size.
    // `transparency` fixes the way of being transparent (tests); without it
    // the window follows whether a compositing manager runs (always
    // Composited off X11). `listener` must outlive the window.
    QtMainWindow(const MainWindowOptions& options, MainWindowListener& listener,
                 std::optional<QtWindowTransparency> transparency = std::nullopt);
    // Reports windowDestroyed, then closes the window.
    ~QtMainWindow() override;
    QtMainWindow(const QtMainWindow&) = delete;
    QtMainWindow& operator=(const QtMainWindow&) = delete;

    void setTitle(const std::string& utf8) override;
    void present(const std::uint8_t* bgraBottomUp, int width, int height,
                 std::uint8_t constantAlpha) override;
    void show() override;
    void hide() override;
    bool isVisible() const override;
    void move(int x, int y) override;
    WindowRect frameRect() const override;
    void raise() override;
    void setStaysOnTop(bool onTop) override;
    void captureMouse() override;
    void releaseMouse() override;
    void beginMove() override;
    std::uint32_t doubleClickTimeMs() const override;
    ScreenPoint cursorPosition() const override;
    bool showsTranslucency() const override;

    // For the balloon (an owner to stay above) and for tests.
    QWidget* widget() const;
    QtWindowTransparency transparency() const { return transparency_; }
    // The region the window is cut to (Shaped) or takes input in (Composited).
    const QRegion& region() const { return region_; }
    // How often the region was computed from a frame's alpha.
    int regionUpdates() const { return regionUpdates_; }
    // The last frame as presented (premultiplied, top row first).
    const QImage& frame() const { return frame_; }

  private:
    void checkTransparency(bool force);
    void updateRegion();
    void applyNativeState();
    void applyRegion();

    MainWindowListener* listener_;
    std::unique_ptr<QtMainWindowWidget> widget_;
    QByteArray className_;
    std::optional<QtWindowTransparency> fixedTransparency_;
    QtWindowTransparency transparency_ = QtWindowTransparency::Composited;
    std::uint32_t lastCompositorCheck_ = 0;
    bool checkedOnce_ = false;
    QImage frame_;
    // The frame before, reused for the next one.
    QImage spare_;
    std::uint8_t constantAlpha_ = 255;
    QRegion region_;
    int regionUpdates_ = 0;
    bool refusedFrameReported_ = false;
};

}  // namespace plimbo::platform::qt
