// What a frame's picture is drawn from apart from the animation frame: the
// context and its size, the view (rotation, translation, camera, lighting),
// the model's parts and the meshes shown. Two frames of a playing character
// with equal inputs and the same integer frame give the same image, which is
// what lets still frames and repeated frames be left out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/TextureUpload.h"

namespace plimbo {

struct FrameServices;
struct SceneState;

class PictureInputs {
  public:
    // Takes the inputs of `scene` now; reuses its storage, so recording the
    // same model again allocates nothing.
    void record(const SceneState& scene, const FrameServices& services);
    // Whether `scene` now has the inputs recorded last (never before a
    // record). Allocates nothing.
    bool matches(const SceneState& scene, const FrameServices& services) const;
    bool recorded() const { return recorded_; }
    void forget() { recorded_ = false; }

  private:
    // Everything that compares as plain values.
    struct Values {
        std::uint32_t contextGeneration = 0;
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::int32_t referenceFrame = 0;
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
        std::size_t meshes = 0;
        std::size_t joints = 0;
        std::size_t lights = 0;
        std::size_t cameras = 0;
        std::size_t textures = 0;
        TextureNames textureNames{};

        bool operator==(const Values&) const = default;
    };
    static Values valuesOf(const SceneState& scene, const FrameServices& services);
    bool sameMeshesShown(const SceneState& scene) const;

    bool recorded_ = false;
    Values values_;
    // Whether each mesh was shown, in mesh order (equipment changes them).
    std::vector<std::uint8_t> meshesShown_;
};

}  // namespace plimbo
