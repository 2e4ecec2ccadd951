/*
 * Decides whether each frame reaches the window: presentFrame finishes the GL work and reads the
 * framebuffer back, while presentKeptFrame reuses bytes already in the record's buffer. Both share
 * frameChanged, which tests and clears the refresh flag, and handOver, which passes the buffer to
 * the presenter.
 */
#include "render/FramePresentation.h"

#include <GL/gl.h>

namespace plimbo {

namespace {

// Whether the frame goes to the window at all: the joint pass moved the pose,
// or a refresh was asked for (which this answers).
bool frameChanged(const SceneState& scene, MouseState& mouse) {
    const bool changed = scene.deformNeeded != 0 || mouse.refresh;
    // Cleared even when deformNeeded alone triggered presentation, so one refresh request causes
    // at most one extra hand-over.
    mouse.refresh = false;
    return changed;
}

void handOver(const SceneState& scene, const ViewerSettings& settings,
              platform::FramePresenter* presenter) {
    if (presenter != nullptr) {
        const GlContextRecord& gl = scene.gl;
        presenter->present(gl.frameBytes.data(), gl.width, gl.height,
                           settings.translucent ? kTranslucentWindowAlpha : kOpaqueWindowAlpha);
    }
}

}  // namespace

bool presentFrame(SceneState& scene, MouseState& mouse, const ViewerSettings& settings,
                  platform::FramePresenter* presenter) {
    GlContextRecord& gl = scene.gl;
    // Returning here skips frameChanged, so a pending refresh stays set for a later frame that has
    // a context.
    if (!gl.hasContext() || !gl.context.makeCurrent()) {
        return false;
    }
    glFinish();
    if (!frameChanged(scene, mouse)) {
        return false;
    }
    if (!gl.context.readFrame(gl.frameBytes)) {
        return false;
    }
    handOver(scene, settings, presenter);
    return true;
}

void presentKeptFrame(SceneState& scene, MouseState& mouse, const ViewerSettings& settings,
                      platform::FramePresenter* presenter) {
    if (frameChanged(scene, mouse)) {
        handOver(scene, settings, presenter);
    }
}

}  // namespace plimbo
