// The drawing arrays of a mesh. The face corners become array elements (one
// per distinct vertex, normal and texture coordinate; one per corner when the
// mesh has vertex colours, whose "keep the current colour" corners depend on
// the corner before), the faces are cut into triangle fans once, and the
// float arrays are sized once, so that a frame only refreshes positions (and
// colours or the outline hull where a mesh has them) and hands them to the
// graphics library in one call per mesh.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "scene/FloatColor.h"

namespace plimbo {

struct MESH;

struct MeshArrays {
    // Per element, in order of first use: the vertex it shows (always a valid
    // index), and the normal and texture coordinate it carries, -1 for none.
    // A corner that names no valid normal or texture coordinate takes the one
    // of the corner drawn before it in the mesh, as the immediate-mode current
    // normal and texture coordinate would.
    std::vector<std::int32_t> vertexOf;
    std::vector<std::int32_t> normalOf;
    std::vector<std::int32_t> textureCoordinateOf;
    // 1 where the corner named its own normal: only those are pushed out by
    // the outline hull, the others stay in place.
    std::vector<std::uint8_t> ownNormal;
    // Three element indices per triangle, faces in file order, each face a
    // fan from its first usable corner. Faces with fewer than three usable
    // corners give none.
    std::vector<std::uint32_t> triangles;
    // Three floats per element: x, y, z of the vertex position as last filled.
    std::vector<float> positions;
    // Three floats per element; (0, 0, 1) where no normal was ever named.
    std::vector<float> normals;
    // Two floats per element; (0, 0) where no coordinate was ever named.
    std::vector<float> textureCoordinates;
    // Four floats per element, only for meshes with vertex colours.
    std::vector<float> colours;
    // Three floats per element: the outline hull, sized on first use.
    std::vector<float> outline;
    // True when one element stands for each usable corner, in corner order.
    bool perCorner = false;

    // The list sizes the layout was made from; a mesh whose lists changed
    // size since gets a new layout before it is drawn.
    struct Source {
        std::size_t faces = 0;
        std::size_t vertices = 0;
        std::size_t normals = 0;
        std::size_t textureCoordinates = 0;
        std::size_t vertexColors = 0;
        bool built = false;
        bool operator==(const Source&) const = default;
    } source;
};

// Builds the element layout, the triangles and the static normal and
// texture-coordinate arrays of `mesh` from its faces; sizes the position
// (and colour) arrays and fills the positions. Corners whose vertex index is
// outside the vertex list are left out. Allocates; called once per load.
void buildMeshArrays(MESH& mesh);

// buildMeshArrays unless the layout was made from lists of the sizes the mesh
// has now. Cheap when nothing changed.
void refreshMeshArrays(MESH& mesh);

// Copies the current vertex positions into the position array. No allocation.
void fillMeshPositions(MESH& mesh);

// Fills the outline array with the positions pushed out by `edgeLevel` along
// each corner's own normal. Allocates only the first time for a mesh.
void fillMeshOutline(MESH& mesh, double edgeLevel);

// Fills the colour array of a mesh with vertex colours, walking the corners
// in order from `start`: a corner whose vertex has a colour with red 0 or
// more takes (red, green, blue, alphaFactor * alpha), any other keeps the
// colour of the corner before. No allocation.
void fillMeshColours(MESH& mesh, const FloatColor& start, double alphaFactor);

}  // namespace plimbo
