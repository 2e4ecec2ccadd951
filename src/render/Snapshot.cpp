/*
 * Renders one frame off screen and saves it as a PNG. takeSnapshot checks the options, loads the
 * character and picks an anti-aliasing mode with chooseSnapshotMode. It then makes a windowless
 * context and renders once through renderFrame, with a presenter that captures the image instead
 * of showing it. Message boxes are swallowed, so every failure comes back as a SnapshotResult
 * message. The context is released before the image is turned into straight alpha and written.
 */
#include "render/Snapshot.h"

#include <cstdio>
#include <string>
#include <vector>

#include "render/FrameRenderer.h"
#include "render/PngWriter.h"
#include "render/RenderContext.h"
#include "render/StraightAlpha.h"
#include "render/context/PixelFormatProbe.h"

namespace plimbo {

namespace {

// Keeps the one frame the renderer hands over.
class CapturingPresenter final : public platform::FramePresenter {
  public:
    // Copies the width * height * 4 bytes so the picture outlives the call; the constant alpha is
    // not used.
    void present(const std::uint8_t* bgraBottomUp, int width, int height,
                 std::uint8_t /*constantAlpha*/) override {
        bytes.assign(bgraBottomUp, bgraBottomUp + static_cast<std::size_t>(width) * height * 4);
        this->width = width;
        this->height = height;
    }

    std::vector<std::uint8_t> bytes;
    int width = 0;
    int height = 0;
};

// A snapshot has no window to own message boxes; failures are returned.
class SilentMessageBox final : public platform::MessageBoxService {
  public:
    platform::MessageResult show(const platform::MessageBoxRequest&) override {
        return platform::MessageResult::Ok;
    }
};

SnapshotResult failure(std::string message) {
    SnapshotResult result;
    result.message = std::move(message);
    return result;
}

std::string sizeText(std::int32_t width, std::int32_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

}  // namespace

const AntialiasMode& chooseSnapshotMode(const std::vector<AntialiasMode>& modes,
                                        std::int32_t samples) {
    // Ascending, the 1-sample mode first.
    const AntialiasMode* chosen = &modes.front();
    // The last mode not above `samples` wins: with modes of 1, 2, 4 and 8 samples and a request of
    // 6 this gives 4, and a request of 0 keeps the first.
    for (const AntialiasMode& mode : modes) {
        if (mode.samples <= samples) {
            chosen = &mode;
        }
    }
    return *chosen;
}

SnapshotResult takeSnapshot(const SnapshotOptions& options, SceneState& scene,
                            const CharacterLoader& load, std::FILE* diagnostics) {
    // For example 0 x 320 fails with "snapshot size 0 x 320 is outside 1 to 8192 pixels".
    if (options.width < 1 || options.height < 1 || options.width > kMaxSnapshotSide ||
        options.height > kMaxSnapshotSide) {
        return failure("snapshot size " + sizeText(options.width, options.height) +
                       " is outside 1 to " + std::to_string(kMaxSnapshotSide) + " pixels");
    }
    if (options.outputPath.empty()) {
        return failure("no snapshot file given");
    }
    std::string error;
    // An empty std::function is tested first, since calling it would throw.
    if (!load || !load(options.dataFilePath, scene, error)) {
        return failure(options.dataFilePath + ": cannot load the character" +
                       (error.empty() ? std::string() : ": " + error));
    }
    scene.model.applyEquipment();

    std::vector<AntialiasMode> modes;
    // The empty check guards chooseSnapshotMode, which reads modes.front().
    if (!findPixelFormats(modes) || modes.empty()) {
        return failure("no OpenGL context can be made");
    }
    const AntialiasMode& mode = chooseSnapshotMode(modes, options.samples);
    if (!createContext(scene, options.width, options.height, mode.pixelFormat, nullptr)) {
        SilentMessageBox silent;
        // Undoes what createContext set before failing, such as the bound flag; the silent box
        // drops the release's error messages.
        releaseContext(scene, silent);
        return failure("cannot make a " + sizeText(options.width, options.height) +
                       " rendering context with " + std::to_string(mode.samples) + " samples");
    }
    initContextState(scene);
    loadTextures(scene.model, scene.textureNames, diagnostics);

    // A clock stretch of the one frame: updateClock puts the frame there
    // whatever the stamp, and playing makes the joints follow their curves.
    AnimationManager& animation = scene.animation;
    animation.startFrame = options.frame;
    animation.endFrame = options.frame;
    animation.frame = options.frame;
    animation.paused = false;
    animation.resetClock(0);
    scene.viewControl.playing = true;
    scene.viewControl.pickMode = 0;

    MouseState mouse;
    mouse.refresh = true;
    ViewerSettings settings;
    settings.quiet = true;
    settings.headTracking = options.headTracker != nullptr;
    CapturingPresenter presenter;
    FrameServices services{mouse, settings};
    services.presenter = &presenter;
    services.headTracker = options.headTracker;
    renderFrame(scene, services, 0);
    // What the framebuffer really holds, as the driver confirmed it.
    const std::int32_t drawnSamples = scene.gl.context.samples();

    SilentMessageBox silent;
    // Released before any result below is returned, so no path after a successful createContext
    // leaves the context open.
    releaseContext(scene, silent);
    if (presenter.bytes.empty()) {
        return failure("the frame could not be read back");
    }
    // The presenter gave BGRA rows bottom-up with premultiplied alpha; the PNG takes straight RGBA
    // top-down.
    const std::vector<std::uint8_t> rgba = toStraightTopDownRgba(
        presenter.bytes, presenter.width, presenter.height, ChannelOrder::kBgra);
    const PngWriteResult written =
        writePng(options.outputPath, presenter.width, presenter.height, rgba);
    if (!written.ok) {
        return failure(written.message);
    }
    SnapshotResult result;
    result.ok = true;
    result.samples = drawnSamples;
    return result;
}

}  // namespace plimbo
