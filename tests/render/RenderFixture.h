// The fixture of the rendering tests against the real Mesa driver: a scene
// state with an off-screen context made the way the main window makes it,
// fakes for the services a frame reaches, and frames rendered through
// renderFrame and captured as the window would receive them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ImageCompare.h"
#include "render/FrameRenderer.h"
#include "render/RenderContext.h"
#include "render/SceneState.h"
#include "render/context/PixelFormatProbe.h"
#include "support/FakePlatform.h"

namespace plimbo::test {

class CapturingPresenter final : public platform::FramePresenter {
  public:
    void present(const std::uint8_t* bgraBottomUp, int width, int height,
                 std::uint8_t constantAlpha) override {
        ++calls;
        bytes.assign(bgraBottomUp, bgraBottomUp + static_cast<std::size_t>(width) * height * 4);
        this->width = width;
        this->height = height;
        alpha = constantAlpha;
    }

    // The premultiplied bytes of the pixel at column x, row y from the top.
    Rgba rawAt(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(height - 1 - y) * width + x) * 4;
        return Rgba{bytes[i + 2], bytes[i + 1], bytes[i], bytes[i + 3]};
    }
    Image image() const { return fromPresentedFrame(bytes.data(), width, height); }

    int calls = 0;
    std::vector<std::uint8_t> bytes;
    int width = 0;
    int height = 0;
    std::uint8_t alpha = 0;
};

class RenderFixture : public ::testing::Test {
  protected:
    // The driver's modes, probed once per test binary.
    static const std::vector<AntialiasMode>& modes() {
        static const std::vector<AntialiasMode> probed = [] {
            std::vector<AntialiasMode> list;
            findPixelFormats(list);
            return list;
        }();
        return probed;
    }
    static std::int32_t pixelFormatFor(std::int32_t samples) {
        for (const AntialiasMode& mode : modes()) {
            if (mode.samples == samples) {
                return mode.pixelFormat;
            }
        }
        return 0;
    }

    void TearDown() override {
        if (scene.gl.bound) {
            releaseContext(scene, messageBox);
        }
    }

    // Makes the context as the window's creation does, textures included.
    bool makeContext(std::int32_t width, std::int32_t height, std::int32_t samples = 1) {
        const std::int32_t format = pixelFormatFor(samples);
        if (format == 0) {
            return false;
        }
        return onCreateContext(scene, width, height, format, nullptr, messageBox, diagnostics);
    }

    // Renders one frame that is handed over whatever changed.
    Image render(std::uint32_t nowMs = 0) {
        mouse.refresh = true;
        renderFrame(scene, services, nowMs);
        return presenter.image();
    }

    SceneState scene;
    MouseState mouse;
    ViewerSettings settings;
    plimbo::testing::FakeMessageBox messageBox;
    CapturingPresenter presenter;
    FrameServices services{mouse, settings, nullptr, nullptr, nullptr, nullptr, &presenter};
    std::FILE* diagnostics = stderr;
};

}  // namespace plimbo::test
