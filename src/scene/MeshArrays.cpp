/*
 * Turns a mesh's faces into shared drawing elements and triangle fans once, so that each frame
 * only refreshes positions, the outline and colours in place. buildMeshArrays merges corners that
 * agree on vertex, normal, coordinate and own-normal flag, and fills the static arrays. It then
 * records the list sizes and fills the positions. refreshMeshArrays rebuilds only when those sizes
 * have changed.
 */
#include "scene/MeshArrays.h"

#include <limits>

#include "scene/ElementAt.h"
#include "scene/MESH.h"

namespace plimbo {

namespace {

// A face whose index list is shorter than its vertex list gives -1 for the missing corners.
std::int32_t indexAt(const IndexList& indices, std::size_t corner) {
    return corner < indices.size() ? indices[corner] : -1;
}

// built is false in a default Source, so a mesh that was never built always fails the comparison
// in refreshMeshArrays.
MeshArrays::Source sourceOf(const MESH& mesh) {
    return {.faces = mesh.faces.size(),
            .vertices = mesh.vertices.size(),
            .normals = mesh.normals.size(),
            .textureCoordinates = mesh.textureCoordinates.size(),
            .vertexColors = mesh.vertexColors.size(),
            .built = true};
}

void fillStaticArrays(const MESH& mesh, MeshArrays& arrays) {
    const std::size_t count = arrays.vertexOf.size();
    // assign zeroes everything, so a missing normal needs only z set, and a missing coordinate
    // stays (0, 0).
    arrays.normals.assign(3 * count, 0.0f);
    arrays.textureCoordinates.assign(2 * count, 0.0f);
    for (std::size_t e = 0; e < count; ++e) {
        const VERTEX* normal = elementAt(mesh.normals, arrays.normalOf[e]);
        if (normal != nullptr) {
            arrays.normals[3 * e] = static_cast<float>(normal->position.x);
            arrays.normals[3 * e + 1] = static_cast<float>(normal->position.y);
            arrays.normals[3 * e + 2] = static_cast<float>(normal->position.z);
        } else {
            arrays.normals[3 * e + 2] = 1.0f;
        }
        if (const UVST* uv = elementAt(mesh.textureCoordinates, arrays.textureCoordinateOf[e])) {
            arrays.textureCoordinates[2 * e] = static_cast<float>(uv->u);
            arrays.textureCoordinates[2 * e + 1] = static_cast<float>(uv->v);
        }
    }
}

}  // namespace

void buildMeshArrays(MESH& mesh) {
    MeshArrays arrays;
    // Colours carry over from the corner before, so with vertex colours no element can be shared.
    arrays.perCorner = !mesh.vertexColors.empty();
    std::size_t corners = 0;
    for (const FACE& face : mesh.faces) {
        corners += face.vertexIndices.size();
    }
    // Nearly every vertex keeps one normal and coordinate, so the elements
    // come to little more than the vertices.
    const std::size_t expected = arrays.perCorner ? corners : mesh.vertices.size();
    arrays.vertexOf.reserve(expected);
    arrays.normalOf.reserve(expected);
    arrays.textureCoordinateOf.reserve(expected);
    arrays.ownNormal.reserve(expected);
    // A face with k usable corners gives k - 2 triangles, so three per corner is an upper bound.
    arrays.triangles.reserve(3 * corners);
    // The elements of one vertex form a chain: the first per vertex, then the
    // next of the same vertex per element. Corners of a vertex nearly always
    // agree, so a lookup compares with one element and seldom more.
    constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
    // Used only without vertex colours: firstOfVertex is indexed by vertex and nextOfVertex by
    // element, which gets one entry for each new element.
    std::vector<std::uint32_t> firstOfVertex;
    std::vector<std::uint32_t> nextOfVertex;
    if (!arrays.perCorner) {
        firstOfVertex.assign(mesh.vertices.size(), kNone);
        nextOfVertex.reserve(mesh.vertices.size());
    }
    // What the corner before left current, carried from face to face.
    std::int32_t currentNormal = -1;
    std::int32_t currentTextureCoordinate = -1;
    for (const FACE& face : mesh.faces) {
        std::uint32_t first = 0;
        std::uint32_t previous = 0;
        std::size_t used = 0;
        for (std::size_t c = 0; c < face.vertexIndices.size(); ++c) {
            const std::int32_t vertex = face.vertexIndices[c];
            // Skipped corners do not count in used, so the fan starts at the first usable corner.
            if (elementAt(mesh.vertices, vertex) == nullptr) {
                continue;
            }
            const std::int32_t normal = indexAt(face.normalIndices, c);
            // Only a corner that names a listed normal gets 1; a corner that inherits a normal
            // keeps 0, and the outline leaves that element in place.
            const std::uint8_t own = elementAt(mesh.normals, normal) != nullptr ? 1 : 0;
            if (own != 0) {
                currentNormal = normal;
            }
            const std::int32_t uv = indexAt(face.textureCoordinateIndices, c);
            if (elementAt(mesh.textureCoordinates, uv) != nullptr) {
                currentTextureCoordinate = uv;
            }
            auto next = static_cast<std::uint32_t>(arrays.vertexOf.size());
            if (!arrays.perCorner) {
                // Holding a pointer to the link lets the search write the new element's index into
                // the empty link where it stops.
                std::uint32_t* link = &firstOfVertex[static_cast<std::size_t>(vertex)];
                // Example: vertex 5 with normal 2 and coordinate 3 makes element 0. A later
                // identical corner reuses element 0, while one with normal 4 walks past element 0
                // and links a new element.
                while (*link != kNone &&
                       !(arrays.normalOf[*link] == currentNormal &&
                         arrays.textureCoordinateOf[*link] == currentTextureCoordinate &&
                         arrays.ownNormal[*link] == own)) {
                    link = &nextOfVertex[*link];
                }
                if (*link == kNone) {
                    *link = next;
                    nextOfVertex.push_back(kNone);
                } else {
                    next = *link;
                }
            }
            if (next == arrays.vertexOf.size()) {
                arrays.vertexOf.push_back(vertex);
                arrays.normalOf.push_back(currentNormal);
                arrays.textureCoordinateOf.push_back(currentTextureCoordinate);
                arrays.ownNormal.push_back(own);
            }
            // A quad with elements a, b, c, d gives the triangles (a, b, c) and then (a, c, d).
            if (used == 0) {
                first = next;
            } else if (used >= 2) {
                arrays.triangles.push_back(first);
                arrays.triangles.push_back(previous);
                arrays.triangles.push_back(next);
            }
            previous = next;
            ++used;
        }
    }
    fillStaticArrays(mesh, arrays);
    arrays.positions.assign(3 * arrays.vertexOf.size(), 0.0f);
    if (arrays.perCorner) {
        arrays.colours.assign(4 * arrays.vertexOf.size(), 0.0f);
    }
    arrays.source = sourceOf(mesh);
    // fillMeshPositions reads mesh.arrays, so the layout has to be moved in first.
    mesh.arrays = std::move(arrays);
    fillMeshPositions(mesh);
}

void refreshMeshArrays(MESH& mesh) {
    // Only sizes are compared, so edited contents of unchanged size keep the old layout.
    if (!(mesh.arrays.source == sourceOf(mesh))) {
        buildMeshArrays(mesh);
    }
}

void fillMeshPositions(MESH& mesh) {
    MeshArrays& arrays = mesh.arrays;
    // Relies on positions being sized by buildMeshArrays; nothing is resized here.
    float* out = arrays.positions.data();
    for (const std::int32_t v : arrays.vertexOf) {
        const Vector4& p = mesh.vertices[static_cast<std::size_t>(v)].position;
        out[0] = static_cast<float>(p.x);
        out[1] = static_cast<float>(p.y);
        out[2] = static_cast<float>(p.z);
        out += 3;
    }
}

void fillMeshOutline(MESH& mesh, double edgeLevel) {
    MeshArrays& arrays = mesh.arrays;
    const std::size_t count = arrays.vertexOf.size();
    arrays.outline.resize(3 * count);
    for (std::size_t e = 0; e < count; ++e) {
        // Elements without an own normal get a zero offset. Example: edgeLevel 0.02, position (1,
        // 0, 0) and normal (0, 1, 0) give (1, 0.02, 0).
        const Vector4& p = mesh.vertices[static_cast<std::size_t>(arrays.vertexOf[e])].position;
        Vector4 n{0.0, 0.0, 0.0, 0.0};
        if (arrays.ownNormal[e] != 0) {
            n = mesh.normals[static_cast<std::size_t>(arrays.normalOf[e])].position;
        }
        arrays.outline[3 * e] = static_cast<float>(p.x + edgeLevel * n.x);
        arrays.outline[3 * e + 1] = static_cast<float>(p.y + edgeLevel * n.y);
        arrays.outline[3 * e + 2] = static_cast<float>(p.z + edgeLevel * n.z);
    }
}

void fillMeshColours(MESH& mesh, const FloatColor& start, double alphaFactor) {
    MeshArrays& arrays = mesh.arrays;
    FloatColor current = start;
    // In the per-corner colour array the elements follow corner order, so current carries across
    // corners and faces. Example: with start (1, 1, 1, 1) and alphaFactor 0.5, a vertex with red
    // below 0 gives (1, 1, 1, 1), and a following (0.5, 0, 0, 0.8) gives (0.5, 0, 0, 0.4).
    float* out = arrays.colours.data();
    for (const std::int32_t v : arrays.vertexOf) {
        const COLOR* colour = elementAt(mesh.vertexColors, v);
        if (colour != nullptr && colour->red >= 0.0) {
            current = {static_cast<float>(colour->red), static_cast<float>(colour->green),
                       static_cast<float>(colour->blue),
                       static_cast<float>(alphaFactor * colour->alpha)};
        }
        for (std::size_t i = 0; i < 4; ++i) {
            out[i] = current[i];
        }
        out += 4;
    }
}

}  // namespace plimbo
