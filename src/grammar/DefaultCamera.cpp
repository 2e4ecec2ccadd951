#include "grammar/DefaultCamera.h"

#include <algorithm>
#include <cmath>

#include "math/Angle.h"

namespace plimbo {

namespace {

constexpr float kFieldOfView = 37.84f;  // degrees
constexpr float kEmptyHalfSide = 1.0f;
// The planes lie this many box radii in front of and behind the box's
// centre (turning the model and its animation stay inside), and the near
// plane at least this share of the centre's distance from the camera, which
// bounds the depth range the depth buffer has to resolve.
constexpr double kPlaneMarginRadii = 2.0;
constexpr double kNearestShare = 0.05;

std::unique_ptr<ANIM> constantCurve(double value) {
    auto curve = std::make_unique<ANIM>(1);
    curve->keyTimes[0] = 1.0;
    curve->keyValues[0] = value;
    return curve;
}

}  // namespace

BoundingBox framingBox(const CharacterModel& model) {
    if (!model.boundingBox.empty) {
        return model.boundingBox;
    }
    BoundingBox extent;
    for (const auto& mesh : model.meshes) {
        const double tx = evaluateOr(mesh->translateX.get(), 1, 0.0);
        const double ty = evaluateOr(mesh->translateY.get(), 1, 0.0);
        const double tz = evaluateOr(mesh->translateZ.get(), 1, 0.0);
        for (const VERTEX& vertex : mesh->vertices) {
            const Vector4& p = vertex.restPosition;
            extent.widen(narrowToFloat(p.x + tx), narrowToFloat(p.y + ty), narrowToFloat(p.z + tz));
        }
    }
    if (extent.empty) {
        extent.widen(-kEmptyHalfSide, -kEmptyHalfSide, -kEmptyHalfSide);
        extent.widen(kEmptyHalfSide, kEmptyHalfSide, kEmptyHalfSide);
        return extent;
    }
    // A flat character seen edge-on, or a single point, still gets a
    // distance to be seen from.
    if (extent.maximum[1] - extent.minimum[1] <= 0.0f) {
        const float width = extent.maximum[0] - extent.minimum[0];
        const float depth = extent.maximum[2] - extent.minimum[2];
        float half = std::max(width, depth) * 0.5f;
        if (!(half > 0.0f)) {
            half = kEmptyHalfSide;
        }
        extent.minimum[1] -= half;
        extent.maximum[1] += half;
    }
    return extent;
}

std::unique_ptr<CAMERA> makeDefaultCamera(const BoundingBox& box) {
    auto camera = std::make_unique<CAMERA>(kDefaultCameraName);
    camera->color = {0.0, 0.0, 0.0};
    camera->verticalFieldOfView = kFieldOfView;
    const std::array<float, 3> centre = box.centre();
    const float height = box.maximum[1] - box.minimum[1];
    const float depth = box.maximum[2] - box.minimum[2];
    const float halfView = degreesToRadians(kFieldOfView * 0.5f);
    const double distance =
        static_cast<double>(height) / (2.0 * std::tan(static_cast<double>(halfView)));
    camera->translateX = constantCurve(centre[0]);
    camera->translateY = constantCurve(centre[1]);
    // In front of the box, on the +z side: the projection looks down -z, so a
    // camera behind the box (centre - depth / 2 - distance, as the formula was
    // once written) would see nothing of a model without a camera of its own.
    const double centreDistance = depth / 2.0 + distance;
    camera->translateZ = constantCurve(static_cast<double>(centre[2]) + centreDistance);
    const double width = static_cast<double>(box.maximum[0]) - box.minimum[0];
    const double radius = 0.5 * std::sqrt(width * width + static_cast<double>(height) * height +
                                          static_cast<double>(depth) * depth);
    camera->nearPlane =
        std::max(centreDistance - kPlaneMarginRadii * radius, centreDistance * kNearestShare);
    camera->farPlane = centreDistance + kPlaneMarginRadii * radius;
    camera->rotateX = constantCurve(0.0);
    camera->rotateY = constantCurve(0.0);
    camera->rotateZ = constantCurve(0.0);
    return camera;
}

}  // namespace plimbo
