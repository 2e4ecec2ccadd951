/*
 * Appends procedural geometry to a MeshData. addGrid samples a surface on a columns-by-rows grid,
 * shares seam and pole vertices, and emits quads that shrink to triangles at poles; the revolve,
 * ellipsoid and torus builders are surfaces fed into it. Each builder appends to the existing
 * arrays and returns the new vertex range. It resizes normals and weights to match positions, and
 * face corners use the vertex index as their normal index. computeSmoothNormals fills the real
 * normals afterwards.
 */
#include "MeshBuilder.h"

#include <algorithm>
#include <cassert>

#include "StableMath.h"

namespace plimbo::makedefault {

// The y axis is the given axis. forward, with its component along y removed, becomes z; when
// forward is parallel to the axis, the x direction crossed with y is used instead. x is then y
// cross z.
Frame frameAlong(Vec3 origin, Vec3 axis, Vec3 forward) {
    Frame frame;
    frame.origin = origin;
    frame.ey = normalized(axis);
    Vec3 z = forward - frame.ey * dot(forward, frame.ey);
    if (length(z) < 1e-9) {
        z = cross(Vec3{1.0, 0.0, 0.0}, frame.ey);
    }
    frame.ez = normalized(z);
    frame.ex = cross(frame.ey, frame.ez);
    return frame;
}

// Grid point (i, j) sits at u = i / columns and v = j / rows. With wrapU the column at u = 1
// reuses column 0, with wrapV the last row reuses row 0, and a pole row is a single vertex.
MeshPart addGrid(MeshData& mesh, const GridLayout& plan, const SurfaceFunction& surface,
                 const UvFunction& uv) {
    assert(plan.columns >= 1 && plan.rows >= 1);
    const int first = mesh.vertexCount();
    const int distinctColumns = plan.wrapU ? plan.columns : plan.columns + 1;
    // Vertex index of grid point (i, j).
    std::vector<int> rowStart(plan.rows + 1);
    const int lastDistinctRow = plan.wrapV ? plan.rows - 1 : plan.rows;
    for (int j = 0; j <= lastDistinctRow; ++j) {
        const double v = static_cast<double>(j) / plan.rows;
        rowStart[j] = mesh.vertexCount();
        const bool pole = (j == 0 && plan.poleAtStart) || (j == plan.rows && plan.poleAtEnd);
        const int count = pole ? 1 : distinctColumns;
        for (int i = 0; i < count; ++i) {
            const double u = static_cast<double>(i) / plan.columns;
            mesh.positions.push_back(surface(u, v));
        }
    }
    if (plan.wrapV) {
        rowStart[plan.rows] = rowStart[0];
    }
    auto vertexAt = [&](int i, int j) {
        const bool pole = (j == 0 && plan.poleAtStart) || (j == plan.rows && plan.poleAtEnd);
        if (pole) {
            return rowStart[j];
        }
        // With wrapU and 8 columns, i = 8 maps back to column 0 of the row.
        return rowStart[j] + (plan.wrapU ? i % plan.columns : i);
    };
    // Texture coordinates always have columns + 1 entries per row.
    const int uvStart = static_cast<int>(mesh.uvs.size());
    for (int j = 0; j <= plan.rows; ++j) {
        for (int i = 0; i <= plan.columns; ++i) {
            mesh.uvs.push_back(
                uv(static_cast<double>(i) / plan.columns, static_cast<double>(j) / plan.rows));
        }
    }
    // uvAt indexes the full table, so a seam corner shares its vertex but keeps its own u of 0 or
    // 1.
    auto uvAt = [&](int i, int j) { return uvStart + j * (plan.columns + 1) + i; };
    for (int j = 0; j < plan.rows; ++j) {
        for (int i = 0; i < plan.columns; ++i) {
            std::vector<Corner> face;
            // Consecutive corners on the same vertex are merged, which turns a quad touching a
            // pole into a triangle. The check after the four adds drops a closing corner that
            // repeats the first one.
            auto add = [&](int ci, int cj) {
                const int vertex = vertexAt(ci, cj);
                if (!face.empty() && face.back().vertex == vertex) {
                    return;
                }
                face.push_back({vertex, uvAt(ci, cj), vertex});
            };
            add(i, j);
            add(i + 1, j);
            add(i + 1, j + 1);
            add(i, j + 1);
            if (face.size() > 1 && face.front().vertex == face.back().vertex) {
                face.pop_back();
            }
            // A cell left with fewer than three distinct corners adds no face.
            if (face.size() >= 3) {
                mesh.faces.push_back(std::move(face));
            }
        }
    }
    const int count = mesh.vertexCount() - first;
    mesh.normals.resize(mesh.positions.size());
    mesh.weights.resize(mesh.positions.size());
    return {first, count};
}

// Rows follow the profile points, so v * rows picks point j, with + 0.5 rounding away floating
// error. The sweep starts at startTurn turns. A profile end with a radius of exactly 0 becomes a
// pole.
MeshPart addRevolve(MeshData& mesh, const Frame& frame, const std::vector<ProfilePoint>& profile,
                    int segments, const UvFunction& uv, double startTurn) {
    assert(profile.size() >= 2);
    GridLayout plan;
    plan.columns = segments;
    plan.rows = static_cast<int>(profile.size()) - 1;
    plan.wrapU = true;
    plan.poleAtStart = profile.front().radius == 0.0;
    plan.poleAtEnd = profile.back().radius == 0.0;
    const int rows = plan.rows;
    return addGrid(
        mesh, plan,
        [&](double u, double v) {
            const auto& p = profile[static_cast<std::size_t>(v * rows + 0.5)];
            const double angle = 2.0 * kPi * (u + startTurn);
            return frame.apply(
                {p.radius * stableSin(angle), p.height, p.radius * stableCos(angle)});
        },
        uv);
}

// A unit-sphere profile from height -1 to +1 in rings steps, with radius exactly 0 at both ends so
// both ends become poles. The frame axes are scaled by radii to stretch it into an ellipsoid.
MeshPart addEllipsoid(MeshData& mesh, const Frame& frame, Vec3 radii, int segments, int rings) {
    std::vector<ProfilePoint> profile;
    for (int j = 0; j <= rings; ++j) {
        const double polar = kPi * static_cast<double>(j) / rings;
        const double radius = j == 0 || j == rings ? 0.0 : stableSin(polar);
        profile.push_back({radius, -stableCos(polar)});
    }
    Frame scaled = frame;
    scaled.ex = frame.ex * radii.x;
    scaled.ey = frame.ey * radii.y;
    scaled.ez = frame.ez * radii.z;
    return addRevolve(mesh, scaled, profile, segments, [](double u, double v) { return Uv{u, v}; });
}

// Wraps both ways: u runs around the ring and v around the tube. The distance from the axis is
// radius + tube at v = 0.
MeshPart addTorus(MeshData& mesh, const Frame& frame, double radius, double tube, int segments,
                  int tubeSegments) {
    GridLayout plan;
    plan.columns = segments;
    plan.rows = tubeSegments;
    plan.wrapU = true;
    plan.wrapV = true;
    return addGrid(
        mesh, plan,
        [&](double u, double v) {
            const double angle = 2.0 * kPi * u;
            const double around = 2.0 * kPi * v;
            const double r = radius + tube * stableCos(around);
            return frame.apply(
                {r * stableSin(angle), tube * stableSin(around), r * stableCos(angle)});
        },
        [](double u, double v) {
            return Uv{u, v};
        });
}

// Each face's Newell normal is weighted by its area and added into every corner vertex.
// Normalising the sums gives smooth normals, with shared seam and pole vertices averaging all the
// faces around them.
void computeSmoothNormals(MeshData& mesh) {
    std::vector<Vec3> sums(mesh.positions.size());
    for (const auto& face : mesh.faces) {
        // Newell's method: the polygon's normal scaled by its area.
        Vec3 n;
        for (std::size_t c = 0; c < face.size(); ++c) {
            const Vec3 a = mesh.positions[face[c].vertex];
            const Vec3 b = mesh.positions[face[(c + 1) % face.size()].vertex];
            n.x += (a.y - b.y) * (a.z + b.z);
            n.y += (a.z - b.z) * (a.x + b.x);
            n.z += (a.x - b.x) * (a.y + b.y);
        }
        for (const auto& corner : face) {
            sums[corner.vertex] = sums[corner.vertex] + n;
        }
    }
    mesh.normals.resize(mesh.positions.size());
    for (std::size_t i = 0; i < sums.size(); ++i) {
        mesh.normals[i] = normalized(sums[i]);
    }
}

// Fans each face into triangles from its first corner and sums signed tetrahedra against the
// origin. The sign follows face winding.
double signedVolume(const MeshData& mesh) {
    double volume = 0.0;
    for (const auto& face : mesh.faces) {
        const Vec3 a = mesh.positions[face[0].vertex];
        for (std::size_t c = 1; c + 1 < face.size(); ++c) {
            const Vec3 b = mesh.positions[face[c].vertex];
            const Vec3 d = mesh.positions[face[c + 1].vertex];
            volume += dot(a, cross(b, d)) / 6.0;
        }
    }
    return volume;
}

// Returns the centre of the bounding box of the part's vertex range, not the mean of its vertices.
Vec3 partCentre(const MeshData& mesh, const MeshPart& part) {
    Vec3 low = mesh.positions[part.firstVertex];
    Vec3 high = low;
    for (int i = part.firstVertex; i < part.firstVertex + part.vertexCount; ++i) {
        const Vec3 p = mesh.positions[i];
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    return (low + high) * 0.5;
}

}  // namespace plimbo::makedefault
