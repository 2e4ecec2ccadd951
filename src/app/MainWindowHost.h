// What the character window's event handling asks of the rest of the
// program: drawing a frame at once, stopping and resuming time, the
// developer menu, moving the balloon along, and the two kinds of drop.
#pragma once

#include <string>

namespace plimbo {

class MainWindowHost {
  public:
    virtual ~MainWindowHost() = default;

    // Renders one frame now (in addition to the paced frames), so that a
    // pick requested just before is performed before the handler goes on.
    virtual void renderNow() = 0;
    // Pauses (true) or resumes the animation clock and the action's sound,
    // and checks the "stop time" menu item exactly when stopped.
    virtual void stopTime(bool stopped) = 0;
    // Opens the developer menu with its bottom edge at the screen point.
    virtual void openDeveloperMenu(int screenX, int screenY) = 0;
    // The character's window now has its top left corner at (x, y).
    virtual void repositionBalloon(int x, int y) = 0;
    // Dropped text (UTF-8), e.g. the address of a feed.
    virtual void textDropped(const std::string& utf8) = 0;
};

}  // namespace plimbo
