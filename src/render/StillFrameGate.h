// Leaves out the frames of a stopped animation that would only draw the same
// picture again. While the clock stands still the picture changes only
// through the inputs watched here; when none of them moved since the last
// frame that ran, the whole frame is left out (joint pass, deformation,
// drawing, read-back and window update) and the window keeps its image.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/FrameServices.h"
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
    void invalidate() { recorded_ = false; }

  private:
    // Everything a still frame is drawn from that can be compared cheaply.
    struct Inputs {
        std::uint32_t contextGeneration = 0;
        std::int32_t width = 0;
        std::int32_t height = 0;
        double frame = 0.0;
        std::int32_t actionStart = 0;
        std::int32_t actionEnd = 0;
        std::int32_t playCalls = 0;
        std::int32_t referenceFrame = 0;
        bool playing = false;
        bool lightingOn = false;
        bool translucent = false;
        bool trackerOverlay = false;
        std::int32_t dragState = 0;
        std::int32_t dragAxes = 0;
        const void* selectedJoint = nullptr;
        std::int32_t activeCamera = -1;
        float rotX = 0.0f;
        float rotY = 0.0f;
        float viewX = 0.0f;
        float viewY = 0.0f;
        float viewZ = 0.0f;
        std::size_t joints = 0;
        std::size_t lights = 0;
        std::size_t cameras = 0;
        std::size_t textures = 0;
        TextureNames textureNames{};

        bool operator==(const Inputs&) const = default;
    };

    static Inputs inputsOf(const SceneState& scene, const FrameServices& services);
    bool sameMeshesShown(const SceneState& scene) const;

    bool recorded_ = false;
    Inputs last_;
    // Whether each mesh was shown, in mesh order (equipment changes them).
    std::vector<std::uint8_t> meshesShown_;
};

}  // namespace plimbo
