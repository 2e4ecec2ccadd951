#include "render/FramePresentation.h"

#include <GL/gl.h>

namespace plimbo {

bool presentFrame(SceneState& scene, MouseState& mouse, const ViewerSettings& settings,
                  platform::FramePresenter* presenter) {
    GlContextRecord& gl = scene.gl;
    if (!gl.hasContext() || !gl.context.makeCurrent()) {
        return false;
    }
    glFinish();
    const bool changed = scene.deformNeeded != 0 || mouse.refresh;
    mouse.refresh = false;
    if (!changed) {
        return false;
    }
    if (!gl.context.readFrame(gl.frameBytes)) {
        return false;
    }
    if (presenter != nullptr) {
        presenter->present(gl.frameBytes.data(), gl.width, gl.height,
                           settings.translucent ? kTranslucentWindowAlpha : kOpaqueWindowAlpha);
    }
    return true;
}

}  // namespace plimbo
