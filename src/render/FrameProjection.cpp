/*
 * Picks one frame's projection without GL. The head frustum wins when a head is in front, then the
 * active camera, then the default perspective. The camera branch evaluates the camera's
 * translation at f and keeps its own planes when valid; otherwise both branches derive planes from
 * the view translation.
 */
#include "render/FrameProjection.h"

#include <algorithm>
#include <cmath>

#include "render/SceneState.h"
#include "scene/FrameNumber.h"
#include "scene/MAYANODE.h"

namespace plimbo {

namespace {

// trunc(value) raised to at least 1; saturating, so a wild camera position
// gives a far plane instead of undefined behaviour.
std::int32_t nearPlaneFrom(double value) {
    const std::int32_t truncated = truncateFrame(value);
    // Example: 0.4 truncates to 0 and -250.7 to -250, both raised to 1; 37.9 gives 37.
    return truncated < 1 ? 1 : truncated;
}

}  // namespace

bool HeadPosition::inFront() const {
    // The fabs test also rejects tiny positive z, which would blow up the divisions by head.z in
    // chooseProjection.
    return tracking && std::fabs(z) >= 1e-6f && z > 0.0f;
}

FrameProjection chooseProjection(SceneState& scene, const HeadPosition& head, std::int32_t f) {
    FrameProjection projection;
    if (head.inFront()) {
        const float a = static_cast<float>(scene.gl.width) / static_cast<float>(scene.gl.height);
        projection.kind = FrameProjection::Kind::kHead;
        // Picture edges (width a, height 1) offset by the head and scaled by 0.5 / z. Example: a =
        // 2, x = 0, z = 1 gives left -0.5 and right 0.5.
        projection.left = (-a / 2.0f - head.x) * 0.5f / head.z;
        projection.right = (a / 2.0f - head.x) * 0.5f / head.z;
        projection.bottom = (-0.5f - head.y) * 0.5f / head.z;
        projection.top = (0.5f - head.y) * 0.5f / head.z;
        projection.nearPlane = kHeadNear;
        projection.farPlane = kHeadFar;
        return projection;
    }
    const ViewTranslation& view = scene.viewTranslation;
    if (CAMERA* camera = scene.model.cameraAt(scene.model.activeCamera)) {
        const Vector4& t = evaluateTranslate(*camera, f);
        projection.kind = FrameProjection::Kind::kCamera;
        projection.camera = camera;
        projection.cameraX = t.x;
        projection.cameraY = t.y;
        projection.cameraZ = t.z;
        projection.fieldOfView = camera->verticalFieldOfView;
        if (camera->nearPlane > 0.0 && camera->farPlane > camera->nearPlane) {
            // A camera sized with the model; the view translation moves the
            // model towards the camera or away from it.
            const double shift = static_cast<double>(view.z);
            projection.farPlane = camera->farPlane - shift;
            // Example: near 1, far 1000, view.z -50 gives far 1050 and near 51; view.z 10 gives
            // far 990 and near max(-9, 0.99) = 0.99.
            projection.nearPlane = std::max(camera->nearPlane - shift,
                                            std::abs(projection.farPlane) * kNearestSizedShare);
            return projection;
        }
        // Saturated before the addition, which then cannot overflow.
        const std::int32_t nearPlane = nearPlaneFrom(t.z - static_cast<double>(view.z) - 200.0);
        projection.nearPlane = nearPlane;
        projection.farPlane = static_cast<double>(nearPlane) + kCameraDepth;
        return projection;
    }
    // Example: view.z -300 gives near 200 and far 700; view.z 0 gives -100, raised to near 1, far
    // 501.
    const std::int32_t nearPlane = nearPlaneFrom(-static_cast<double>(view.z) - 100.0);
    projection.kind = FrameProjection::Kind::kDefault;
    projection.fieldOfView = kDefaultFieldOfView;
    projection.nearPlane = nearPlane;
    projection.farPlane = static_cast<double>(nearPlane) + kDefaultDepth;
    return projection;
}

}  // namespace plimbo
