// Leaves out the frames of a stopped animation that would only draw the same
// picture again. While the clock stands still the picture changes only
// through the inputs watched here; when none of them moved since the last
// frame that ran, the whole frame is left out (joint pass, deformation,
// drawing, read-back and window update) and the window keeps its image.
#pragma once

#include <cstdint>

#include "render/FrameServices.h"
#include "render/PictureInputs.h"
#include "render/SceneState.h"

namespace plimbo {

class StillFrameGate {
  public:
    // Whether the next frame has to run. Always while the animation plays,
    // before the first frame of a context, on a refresh or pick request,
    // while the character follows the mouse or a tracked head, and whenever
    // anything the last frame was drawn from differs now: the frame and the
    // action (a new action counts even when it has the same frames), the
    // pose source, joint editing, the rotation and view translation, the
    // frame size and context, translucency, the meshes shown, the lights,
    // cameras, joints and textures.
    bool frameNeeded(const SceneState& scene, const FrameServices& services) const;

    // Records what the frame that just ran was drawn from.
    void frameDrawn(const SceneState& scene, const FrameServices& services);

    // The next frame runs whatever the gate sees: for changes it cannot see,
    // such as a download applied to the curves and the action table.
    void invalidate() { picture_.forget(); }

  private:
    // What the animation adds to the picture's own inputs.
    struct Animation {
        double frame = 0.0;
        std::int32_t actionStart = 0;
        std::int32_t actionEnd = 0;
        std::int32_t playCalls = 0;
        bool playing = false;

        bool operator==(const Animation&) const = default;
    };
    static Animation animationOf(const SceneState& scene);

    Animation animation_;
    PictureInputs picture_;
};

}  // namespace plimbo
