// The Qt widget of the character's window: paints the current picture
// without a background, turns Qt's mouse, key, move, close and drop events
// into the listener's calls, and moves the window along with the pointer
// when the window manager cannot.
#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "platform/MainWindowInput.h"
#include "platform/MainWindowListener.h"

namespace plimbo::platform::qt {

// The key-state mask of the buttons and modifier keys held.
std::uint32_t keyStateOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
// The virtual-key number of a Qt key (0 for keys without one).
int virtualKeyOf(int qtKey);

class QtMainWindowWidget final : public QWidget {
  public:
    QtMainWindowWidget();
    ~QtMainWindowWidget() override;

    // Null stops all reports.
    void setListener(MainWindowListener* listener) { listener_ = listener; }
    // Replaces what is painted (the picture's top left at the window's).
    void setPicture(QImage picture);
    const QImage& picture() const { return picture_; }

    // A move of the window with the pointer, started from a left press.
    void beginMove();
    bool isMoving() const { return moving_ != Moving::No; }
    void captureMouse();
    void releaseCapturedMouse();
    bool hasCapture() const { return captured_; }

    // Called when Qt made a new native window for the widget.
    std::function<void()> onNativeWindowChanged;

  protected:
    bool event(QEvent* event) override;
    // While the widget holds the mouse: a message box, dialog or popup menu
    // that opens takes it over.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    enum class Moving { No, BySystem, ByWindow };

    void pressed(QMouseEvent* event, ClickKind kind);
    void updateGrab();
    // Someone else takes the mouse: the grab goes and the listener hears.
    void loseCapture();
    void deliverDrop(std::vector<std::string> paths, std::string text);

    MainWindowListener* listener_ = nullptr;
    QImage picture_;
    Moving moving_ = Moving::No;
    QPoint pressGlobal_;
    QPoint moveOrigin_;
    bool captured_ = false;
    bool grabbed_ = false;
};

}  // namespace plimbo::platform::qt
