// A character window that records what the event handling asks of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/MainWindow.h"

namespace plimbo::testing {

// Each shown MainWindow override works on plain public fields instead of a real window. A test
// sets rect, cursor, doubleClickMs or translucency before the code under test runs, and afterwards
// reads title, presented, visible, staysOnTop, captured and the calls log.
class FakeMainWindow final : public platform::MainWindow {
  public:
    void setTitle(const std::string& utf8) override { title = utf8; }
    // Each frame is recorded as its size, its alpha and a hash instead of its pixels. A null image
    // still adds an entry, with the hash left at its starting value.
    void present(const std::uint8_t* bgraBottomUp, int width, int height,
                 std::uint8_t constantAlpha) override {
        // FNV-1a over the image: tells pictures apart without keeping them.
        std::uint64_t checksum = 14695981039346656037ull;
        // Both factors are cast to size_t before multiplying, so width times height times four is
        // computed in size_t and not in int.
        const std::size_t size =
            static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
        for (std::size_t i = 0; bgraBottomUp != nullptr && i < size; ++i) {
            checksum = (checksum ^ bgraBottomUp[i]) * 1099511628211ull;
        }
        presented.push_back({width, height, constantAlpha, checksum});
    }
    void show() override { visible = true; }
    void hide() override { visible = false; }
    bool isVisible() const override { return visible; }
    // The current width and height are kept and the rect is shifted to the new top-left corner.
    // For example, the default 240 x 320 moved to (10, 20) becomes {10, 20, 250, 340}.
    void move(int x, int y) override {
        rect = {x, y, x + rect.right - rect.left, y + rect.bottom - rect.top};
        calls.push_back("move");
    }
    platform::WindowRect frameRect() const override { return rect; }
    void raise() override { calls.push_back("raise"); }
    void setStaysOnTop(bool onTop) override {
        staysOnTop = onTop;
        calls.push_back(onTop ? "onTop" : "notOnTop");
    }
    void captureMouse() override {
        captured = true;
        calls.push_back("capture");
    }
    void releaseMouse() override {
        captured = false;
        calls.push_back("release");
    }
    void beginMove() override { calls.push_back("beginMove"); }
    std::uint32_t doubleClickTimeMs() const override { return doubleClickMs; }
    platform::ScreenPoint cursorPosition() const override { return cursor; }
    bool showsTranslucency() const override { return translucency; }

    struct Presented {
        int width;
        int height;
        std::uint8_t constantAlpha;
        std::uint64_t checksum;
    };

    std::string title;
    std::vector<Presented> presented;
    // An ordered log of the calls with side effects (move, raise, onTop or notOnTop, capture,
    // release, beginMove), which tests compare whole with ElementsAre.
    std::vector<std::string> calls;
    platform::WindowRect rect{0, 0, 240, 320};
    platform::ScreenPoint cursor;
    std::uint32_t doubleClickMs = 500;
    bool visible = false;
    bool staysOnTop = false;
    bool captured = false;
    bool translucency = true;  // as with a compositing manager
};

}  // namespace plimbo::testing
