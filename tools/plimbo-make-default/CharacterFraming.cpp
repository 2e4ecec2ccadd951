// Camera, lights and the bounding box of the default character. The camera is
// placed by projecting the box around every pose of every action into the
// 240 x 320 window, so nothing the character does leaves the window.
#include <algorithm>
#include <cmath>

#include "Character.h"
#include "MeshCurves.h"
#include "StableMath.h"

namespace plimbo::makedefault {

namespace {

bool drawnSometimes(const MeshData& mesh) {
    return mesh.picking.empty() || mesh.picking == "none";
}

struct Projected {
    double x = 0.0;  // normalised device coordinates
    double y = 0.0;
};

Projected project(const CameraSetup& camera, double aspect, Vec3 p) {
    const Vec3 relative = p - camera.position;
    const Vec3 eye = transformPoint(rotationX(-camera.rotation.x), relative);
    const double f = 1.0 / std::tan(degreesToRadians(camera.verticalFieldOfView) / 2.0);
    return {f / aspect * eye.x / -eye.z, f * eye.y / -eye.z};
}

}  // namespace

std::vector<Vec3> boxCorners(Vec3 low, Vec3 high) {
    std::vector<Vec3> corners;
    for (int i = 0; i < 8; ++i) {
        corners.push_back(
            {(i & 1) ? high.x : low.x, (i & 2) ? high.y : low.y, (i & 4) ? high.z : low.z});
    }
    return corners;
}

void frameCamera(Character& character) {
    Rig& rig = character.rig;
    rig.prepare(character.lastFrame);
    // Extents of all meshes that can be seen, over every frame they are seen in.
    std::vector<Curve> visibility(character.meshes.size());
    std::vector<bool> hasVisibility(character.meshes.size());
    for (std::size_t m = 0; m < character.meshes.size(); ++m) {
        hasVisibility[m] = meshCurve(character.meshes[m], "visibility:", visibility[m]);
    }
    Vec3 low{1e9, 1e9, 1e9};
    Vec3 high{-1e9, -1e9, -1e9};
    for (int frame = character.firstFrame; frame <= character.lastFrame; ++frame) {
        const auto skin = rig.skinMatrices(frame, character.firstFrame);
        for (std::size_t m = 0; m < character.meshes.size(); ++m) {
            const MeshData& mesh = character.meshes[m];
            if (!drawnSometimes(mesh) ||
                (hasVisibility[m] && visibility[m].evaluateKeys(frame) == 0.0)) {
                continue;
            }
            for (int i = 0; i < mesh.vertexCount(); ++i) {
                Vec3 p;
                for (const auto& w : mesh.weights[i]) {
                    p = p + transformPoint(skin[w.joint], mesh.positions[i]) * w.weight;
                }
                low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
                high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
            }
        }
    }
    character.boundsLow = low;
    character.boundsHigh = high;

    MeshData box;
    box.name = "BBX";
    box.closed = false;
    box.positions = boxCorners(low, high);
    box.normals.assign(8, {0.0, 1.0, 0.0});
    box.weights.assign(8, {});
    character.meshes.push_back(box);

    // Slightly from above, so the caramel top shows; 30 degrees keeps the
    // perspective gentle on a character this close.
    CameraSetup& camera = character.camera;
    camera.rotation = {-8.0, 0.0, 0.0};
    camera.verticalFieldOfView = 30.0;
    const double aspect = static_cast<double>(character.windowWidth) / character.windowHeight;
    // Margins in device units: a little room at the sides and below, more
    // above, where the speech balloon's tail reaches into the window.
    const double marginX = 0.96;
    const double bottomY = -0.96;
    const double topY = 0.86;
    struct Extents {
        double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    };
    auto extents = [&](double y, double z) {
        camera.position = {0.0, y, z};
        Extents e;
        for (const Vec3& corner : boxCorners(low, high)) {
            const Projected p = project(camera, aspect, corner);
            e.minX = std::min(e.minX, p.x);
            e.maxX = std::max(e.maxX, p.x);
            e.minY = std::min(e.minY, p.y);
            e.maxY = std::max(e.maxY, p.y);
        }
        return e;
    };
    // Height that centres the box between the vertical margins, at distance z:
    // the lower the camera, the higher the box appears.
    auto centredHeight = [&](double z) {
        double below = low.y - 60.0;
        double above = high.y + 60.0;
        for (int i = 0; i < 80; ++i) {
            const double y = (below + above) * 0.5;
            const Extents e = extents(y, z);
            if ((e.minY + e.maxY) * 0.5 > (topY + bottomY) * 0.5) {
                below = y;
            } else {
                above = y;
            }
        }
        return (below + above) * 0.5;
    };
    auto fit = [&](double z) {
        const Extents e = extents(centredHeight(z), z);
        return std::max(
            {e.maxX / marginX, -e.minX / marginX, (e.maxY - e.minY) / (topY - bottomY)});
    };
    double near = high.z + 5.0;
    double far = 2000.0;
    for (int i = 0; i < 80; ++i) {
        const double z = (near + far) * 0.5;
        if (fit(z) > 1.0) {
            near = z;
        } else {
            far = z;
        }
    }
    camera.position = {0.0, centredHeight(far), far};
    camera.position = {0.0, std::round(camera.position.y * 100.0) / 100.0,
                       std::ceil(camera.position.z * 10.0) / 10.0};

    character.lights = {
        {"directional", "key", {1.0, 0.96, 0.9}, 0.8, {-35.0, -32.0, 0.0}},
        {"point", "rim", {0.62, 0.72, 1.0}, 0.5, {-30.0, 140.0, 0.0}},
        {"ambient", "sky", {0.34, 0.34, 0.38}, 1.0, {0.0, 0.0, 0.0}},
    };
}

Character buildCharacter() {
    Character character;
    buildSkeleton(character);
    buildMeshes(character);
    animate(character);
    frameCamera(character);
    return character;
}

}  // namespace plimbo::makedefault
