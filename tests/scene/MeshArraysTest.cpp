// The drawing arrays of a mesh: faces cut into fans once, corners merged into
// elements, and what a corner without a normal, texture coordinate or colour
// takes from the corner before, as immediate-mode drawing did.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "scene/MESH.h"

namespace plimbo {
namespace {

FACE face(std::vector<std::int32_t> vertices, std::vector<std::int32_t> normals = {},
          std::vector<std::int32_t> textureCoordinates = {}) {
    FACE result;
    result.vertexIndices = std::move(vertices);
    result.normalIndices = std::move(normals);
    result.textureCoordinateIndices = std::move(textureCoordinates);
    return result;
}

// Vertex k at (k, 10 k, 100 k); normal k along +x scaled by k + 1.
std::unique_ptr<MESH> meshWith(std::size_t vertices, std::size_t normals, std::vector<FACE> faces) {
    auto mesh = std::make_unique<MESH>("m");
    for (std::size_t k = 0; k < vertices; ++k) {
        const double x = static_cast<double>(k);
        mesh->vertices.emplace_back(x, 10.0 * x, 100.0 * x);
    }
    for (std::size_t k = 0; k < normals; ++k) {
        mesh->normals.emplace_back(static_cast<double>(k + 1), 0.0, 0.0);
    }
    mesh->faces = std::move(faces);
    return mesh;
}

// The positions the triangles name, as vertex numbers (x of each corner).
std::vector<int> triangleVertices(const MeshArrays& arrays) {
    std::vector<int> result;
    for (const std::uint32_t e : arrays.triangles) {
        result.push_back(static_cast<int>(arrays.positions.at(3 * e)));
    }
    return result;
}

TEST(MeshArrays, FacesBecomeFansOfTheirUsableCornersInWindingOrder) {
    struct Case {
        const char* name;
        std::vector<FACE> faces;
        std::vector<int> corners;  // vertex numbers, three per triangle
    };
    const std::vector<Case> cases = {
        {"triangle", {face({0, 1, 2})}, {0, 1, 2}},
        {"quad", {face({0, 1, 2, 3})}, {0, 1, 2, 0, 2, 3}},
        {"pentagon", {face({4, 0, 1, 2, 3})}, {4, 0, 1, 4, 1, 2, 4, 2, 3}},
        {"corners outside the list left out", {face({0, 9, 1, -1, 2, 3})}, {0, 1, 2, 0, 2, 3}},
        {"fewer than three usable corners", {face({0, 1}), face({0, 7, 8}), face({})}, {}},
        {"faces in order", {face({3, 2, 1}), face({0, 1, 2})}, {3, 2, 1, 0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto meshOwner = meshWith(5, 0, c.faces);
        MESH& mesh = *meshOwner;
        buildMeshArrays(mesh);
        EXPECT_EQ(triangleVertices(mesh.arrays), c.corners);
        EXPECT_EQ(mesh.arrays.positions.size(), 3 * mesh.arrays.vertexOf.size());
        EXPECT_EQ(mesh.arrays.normals.size(), 3 * mesh.arrays.vertexOf.size());
    }
}

TEST(MeshArrays, CornersShareAnElementOnlyWhenVertexNormalAndCoordinateAllMatch) {
    auto meshOwner = meshWith(4, 2, {face({0, 1, 2}, {0, 0, 0}), face({0, 2, 3}, {0, 0, 0})});
    MESH& mesh = *meshOwner;
    buildMeshArrays(mesh);
    EXPECT_EQ(mesh.arrays.vertexOf.size(), 4u);
    EXPECT_EQ(mesh.arrays.triangles.size(), 6u);

    mesh.faces[1].normalIndices = {1, 0, 1};
    buildMeshArrays(mesh);
    // Vertex 0 with normal 1 is another element than vertex 0 with normal 0.
    EXPECT_EQ(mesh.arrays.vertexOf, (std::vector<std::int32_t>{0, 1, 2, 0, 3}));
}

TEST(MeshArrays, ACornerWithoutNormalOrCoordinateKeepsTheOneBeforeButIsNotPushedOut) {
    auto meshOwner =
        meshWith(4, 2, {face({0, 1, 2}, {1, 1, 1}, {0, 0, 0}), face({0, 2, 3}, {0, 9})});
    MESH& mesh = *meshOwner;
    mesh.textureCoordinates = {{0.25, 0.75}};
    buildMeshArrays(mesh);
    const MeshArrays& arrays = mesh.arrays;
    // Element 4 is vertex 3, which names no normal: normal 0 stays current.
    ASSERT_EQ(arrays.vertexOf.size(), 6u);
    EXPECT_EQ(arrays.vertexOf[5], 3);
    EXPECT_EQ(arrays.normalOf[4], 0) << "vertex 2 after a bad normal index";
    EXPECT_EQ(arrays.normalOf[5], 0);
    EXPECT_EQ(arrays.ownNormal[5], 0);
    EXPECT_EQ(arrays.normals[3 * 5], 1.0f);
    EXPECT_EQ(arrays.textureCoordinates[2 * 5 + 1], 0.75f);

    fillMeshOutline(mesh, 0.5);
    // Vertex 0 with normal 1 (x 2) moves one unit; vertex 3 without a normal stays.
    EXPECT_EQ(arrays.outline[0], 1.0f);
    EXPECT_EQ(arrays.outline[3 * 5], 3.0f);
    EXPECT_EQ(arrays.outline[3 * 5 + 1], 30.0f);

    // Nothing named at all: (0, 0, 1) and (0, 0).
    auto bareOwner = meshWith(3, 0, {face({0, 1, 2})});
    MESH& bare = *bareOwner;
    buildMeshArrays(bare);
    EXPECT_EQ(bare.arrays.normals, (std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 1}));
    EXPECT_EQ(bare.arrays.textureCoordinates, (std::vector<float>(6, 0.0f)));
}

TEST(MeshArrays, VertexColoursFollowTheCornersAndANegativeRedKeepsTheColourBefore) {
    auto meshOwner = meshWith(4, 0, {face({0, 1, 2}), face({2, 3, 0})});
    MESH& mesh = *meshOwner;
    mesh.vertexColors = {{-1.0, 0.0, 0.0, 1.0}, {0.0, 0.0, 1.0, 0.5}, {-1.0, 0.0, 0.0, 0.0}};
    buildMeshArrays(mesh);
    // One element per corner, so a shared vertex can show the colour before it.
    ASSERT_EQ(mesh.arrays.vertexOf, (std::vector<std::int32_t>{0, 1, 2, 2, 3, 0}));
    fillMeshColours(mesh, {0.5f, 0.5f, 0.5f, 1.0f}, 0.5);
    const std::vector<float> grey{0.5f, 0.5f, 0.5f, 1.0f};
    const std::vector<float> blue{0.0f, 0.0f, 1.0f, 0.25f};
    std::vector<float> expected;
    // Vertex 3 has no colour in the list: it too keeps the one before.
    for (const auto* colour : {&grey, &blue, &blue, &blue, &blue, &blue}) {
        expected.insert(expected.end(), colour->begin(), colour->end());
    }
    EXPECT_EQ(mesh.arrays.colours, expected);
}

TEST(MeshArrays, PositionsFollowTheVerticesAndTheLayoutFollowsTheListSizes) {
    auto meshOwner = meshWith(4, 0, {face({0, 1, 2})});
    MESH& mesh = *meshOwner;
    buildMeshArrays(mesh);
    mesh.vertices[1].position = {7.0, 8.0, 9.0, 1.0};
    fillMeshPositions(mesh);
    EXPECT_EQ(mesh.arrays.positions[3], 7.0f);
    EXPECT_EQ(mesh.arrays.positions[5], 9.0f);

    const std::vector<std::uint32_t> before = mesh.arrays.triangles;
    refreshMeshArrays(mesh);
    EXPECT_EQ(mesh.arrays.triangles, before);
    mesh.faces.push_back(face({1, 2, 3}));
    refreshMeshArrays(mesh);
    EXPECT_EQ(mesh.arrays.triangles.size(), 6u);
    mesh.vertices.resize(2);  // the faces now name vertices past the list
    refreshMeshArrays(mesh);
    EXPECT_TRUE(mesh.arrays.triangles.empty());
}

}  // namespace
}  // namespace plimbo
