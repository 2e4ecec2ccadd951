// The projection of one frame: an off-axis frustum from the tracked head, the
// model's active camera, or the default perspective, with their near and far
// planes. Chosen without GL so that the rules can be checked on their own;
// applied by the frame renderer.
#pragma once

#include <cstdint>

#include "scene/CAMERA.h"

namespace plimbo {

struct SceneState;

// The head position of the frame in units of the picture height, and
// whether the head tracker delivered it (tracking on and connected).
struct HeadPosition {
    bool tracking = false;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    // A head was found in front of the screen: the frustum follows it.
    bool inFront() const;
};

struct FrameProjection {
    enum class Kind { kHead, kCamera, kDefault };

    Kind kind = Kind::kDefault;
    // kHead: the frustum's sides at the near plane.
    double left = 0.0;
    double right = 0.0;
    double bottom = 0.0;
    double top = 0.0;
    // kCamera and kDefault: vertical field of view in degrees.
    double fieldOfView = 0.0;
    double nearPlane = 0.0;
    double farPlane = 0.0;
    // kCamera: the active camera and its translation at the frame.
    const CAMERA* camera = nullptr;
    double cameraX = 0.0;
    double cameraY = 0.0;
    double cameraZ = 0.0;
};

inline constexpr double kDefaultFieldOfView = 54.0;
inline constexpr double kHeadNear = 0.5;
inline constexpr double kHeadFar = 600.0;
// The camera sees 600 units deep, the default view 500, from a near plane
// that keeps at least 1.
inline constexpr std::int32_t kCameraDepth = 600;
inline constexpr std::int32_t kDefaultDepth = 500;
// A camera with planes of its own (sized with the model) keeps its near
// plane at least this share of the far one, however close the view
// translation brings the model.
inline constexpr double kNearestSizedShare = 0.001;

// The first that applies: the head frustum when a head is in front, the
// active camera when the model has one (its translation evaluated at f,
// which updates its translateValue; its own planes when it has them), else
// the default perspective.
FrameProjection chooseProjection(SceneState& scene, const HeadPosition& head, std::int32_t f);

}  // namespace plimbo
