// Builds smooth parametric surfaces into a MeshData: grids with optional
// wrap-around and poles, surfaces of revolution, ellipsoids and tori, and the
// averaged normals that give them smooth shading. Parameter order decides the
// winding: with u across and v along, d/du x d/dv must point outward.
#pragma once

#include <functional>

#include "MeshData.h"

namespace plimbo::makedefault {

// A local coordinate frame: local (x, y, z) maps to origin + x ex + y ey + z ez.
struct Frame {
    Vec3 origin;
    Vec3 ex{1.0, 0.0, 0.0};
    Vec3 ey{0.0, 1.0, 0.0};
    Vec3 ez{0.0, 0.0, 1.0};

    Vec3 apply(Vec3 local) const { return origin + ex * local.x + ey * local.y + ez * local.z; }
};

// A frame whose y axis points along `axis` (normalised), x and z completing a
// right-handed basis with z as close to `forward` as possible.
Frame frameAlong(Vec3 origin, Vec3 axis, Vec3 forward);

struct GridLayout {
    int columns = 8;           // cells across u
    int rows = 4;              // cells along v
    bool wrapU = false;        // column `columns` is column 0 again
    bool wrapV = false;        // row `rows` is row 0 again
    bool poleAtStart = false;  // all points of row 0 are one point
    bool poleAtEnd = false;    // all points of the last row are one point
};

// Part of a mesh added by one builder call: its first vertex and count.
struct MeshPart {
    int firstVertex = 0;
    int vertexCount = 0;
};

using SurfaceFunction = std::function<Vec3(double u, double v)>;
using UvFunction = std::function<Uv(double u, double v)>;

// Adds a grid of quads (triangles at poles); u and v run from 0 to 1.
MeshPart addGrid(MeshData& mesh, const GridLayout& plan, const SurfaceFunction& surface,
                 const UvFunction& uv);

// Profile points (radius, height) revolved about the frame's y axis; the
// angle starts at the frame's +z and turns toward +x. A radius of 0 at an end
// makes a pole there. The profile must run so that the surface faces outward
// (upward along y on the outside for a convex body).
struct ProfilePoint {
    double radius = 0.0;
    double height = 0.0;
};
// `startTurn` (a fraction of a turn) moves where the columns begin, and with
// them the seam of the texture coordinates.
MeshPart addRevolve(MeshData& mesh, const Frame& frame, const std::vector<ProfilePoint>& profile,
                    int segments, const UvFunction& uv, double startTurn = 0.0);

MeshPart addEllipsoid(MeshData& mesh, const Frame& frame, Vec3 radii, int segments, int rings);

// Ring about the frame's y axis with tube radius `tube`.
MeshPart addTorus(MeshData& mesh, const Frame& frame, double radius, double tube, int segments,
                  int tubeSegments);

// Averaged, area-weighted normals of all faces around each vertex.
void computeSmoothNormals(MeshData& mesh);

// Signed volume enclosed by the faces; positive when they face outward.
double signedVolume(const MeshData& mesh);

// Centre of the axis-aligned box around the given part.
Vec3 partCentre(const MeshData& mesh, const MeshPart& part);

}  // namespace plimbo::makedefault
