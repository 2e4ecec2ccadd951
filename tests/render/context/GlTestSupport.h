// Drawing and inspection helpers shared by the off-screen context tests:
// frames read back into vectors, pixels addressed by column and bottom-up
// row, and the few immediate-mode shapes the tests draw.
#pragma once

#include <GL/gl.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/context/GlContext.h"

namespace plimbo::test {

struct Bgra {
    int b = 0;
    int g = 0;
    int r = 0;
    int a = 0;
};

class Frame {
  public:
    Frame(std::int32_t width, std::int32_t height)
        : width_(width), height_(height), bytes_(static_cast<std::size_t>(width) * height * 4) {}

    std::vector<std::uint8_t>& bytes() { return bytes_; }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    // The pixel at column x of row `row`, row 0 being the bottom row.
    Bgra at(std::int32_t x, std::int32_t row) const {
        const std::size_t i = (static_cast<std::size_t>(row) * width_ + x) * 4;
        return Bgra{bytes_[i], bytes_[i + 1], bytes_[i + 2], bytes_[i + 3]};
    }
    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }

  private:
    std::int32_t width_;
    std::int32_t height_;
    std::vector<std::uint8_t> bytes_;
};

// The per-frame state the renderer sets: blending on all four channels over
// a fully transparent background, depth test, multisampling.
inline void beginFrame() {
    glEnable(GL_MULTISAMPLE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// An axis-aligned quad in normalised device coordinates at depth z.
inline void drawQuad(float left, float bottom, float right, float top, float z = 0.0f) {
    glBegin(GL_QUADS);
    glVertex3f(left, bottom, z);
    glVertex3f(right, bottom, z);
    glVertex3f(right, top, z);
    glVertex3f(left, top, z);
    glEnd();
}

inline Frame readFrame(GlContext& context) {
    Frame frame(context.width(), context.height());
    std::fill(frame.bytes().begin(), frame.bytes().end(), std::uint8_t{0xAB});
    if (!context.readFrame(frame.bytes())) {
        frame.bytes().clear();
    }
    return frame;
}

}  // namespace plimbo::test
