// The character window's listener as the viewer installs it: every event
// goes on to the window's event handling, and while the desktop shows no
// tray icon a right click with exactly Shift held also opens the tray menu
// at the pointer.
#pragma once

#include "platform/MainWindowListener.h"

namespace plimbo {

class PlimboViewer;

class TrayMenuFallback final : public platform::MainWindowListener {
  public:
    TrayMenuFallback(PlimboViewer& viewer, platform::MainWindowListener& events)
        : viewer_(viewer), events_(events) {}

    void mousePressed(platform::MouseButton button, platform::ClickKind kind,
                      const platform::MouseEvent& event) override;
    void mouseReleased(platform::MouseButton button, const platform::MouseEvent& event) override {
        events_.mouseReleased(button, event);
    }
    void mouseMoved(const platform::MouseEvent& event) override { events_.mouseMoved(event); }
    void mouseLeft() override { events_.mouseLeft(); }
    void captureLost() override { events_.captureLost(); }
    void keyPressed(int virtualKey) override { events_.keyPressed(virtualKey); }
    void characterTyped(char32_t character) override { events_.characterTyped(character); }
    void windowMoved(int x, int y) override { events_.windowMoved(x, y); }
    void exposed() override { events_.exposed(); }
    void filesDropped(const std::vector<std::string>& paths) override {
        events_.filesDropped(paths);
    }
    void textDropped(const std::string& utf8) override { events_.textDropped(utf8); }
    void windowDestroyed() override { events_.windowDestroyed(); }

  private:
    PlimboViewer& viewer_;
    platform::MainWindowListener& events_;
};

}  // namespace plimbo
