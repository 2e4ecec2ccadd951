/*
 * Checks the plain record types of a scene: the defaults a freshly named MESH, JOINT, CAMERA,
 * LIGHT and VERTEX start with, evaluateTranslate filling missing axes with zero, TEXTURE refusing
 * pixel sizes out of range, the bounded lookups elementAt and pointeeAt, and the conversion of
 * frame times to saturated 32-bit frame numbers.
 */
#include <gtest/gtest.h>

#include <limits>

#include "scene/CAMERA.h"
#include "scene/ElementAt.h"
#include "scene/FrameNumber.h"
#include "scene/JOINT.h"
#include "scene/LIGHT.h"
#include "scene/MESH.h"
#include "scene/TEXTURE.h"

namespace plimbo {
namespace {

TEST(Records, NodesStartWithTheDefaultsTheGrammarRelieson) {
    const MESH mesh("body");
    EXPECT_EQ(mesh.name, "body");
    EXPECT_EQ(mesh.parentIndex, -1);
    EXPECT_TRUE(mesh.shown);
    EXPECT_FALSE(mesh.isBoundingBox);
    EXPECT_EQ(mesh.doubleSided, 1);
    EXPECT_EQ(mesh.textureFilter, 1);
    EXPECT_EQ(mesh.textureIndex, -1);
    EXPECT_EQ(mesh.color, (FloatColor{0, 0, 0, 1}));
    // Ambient colour and incandescence start opaque like the main colour, with alpha 1, while the
    // specular colour starts with alpha 0.
    EXPECT_EQ(mesh.ambientColor, (FloatColor{0, 0, 0, 1}));
    EXPECT_EQ(mesh.incandescence, (FloatColor{0, 0, 0, 1}));
    EXPECT_EQ(mesh.specularColor, (FloatColor{0, 0, 0, 0}));
    EXPECT_EQ(mesh.translateValue, Vector4{});

    const JOINT joint("hip");
    EXPECT_EQ(joint.parentIndex, -1);
    EXPECT_EQ(joint.jointOrientation, (Vector4{0, 0, 0, 1}));
    EXPECT_EQ(joint.translation, (Vector4{0, 0, 0, 1}));
    EXPECT_EQ(joint.limitRotateMin, (std::array<double, 3>{}));

    EXPECT_EQ(CAMERA("persp").verticalFieldOfView, 54.0);
    const LIGHT light("sun");
    EXPECT_EQ(light.color, (FloatColor{0, 0, 0, 0}));
    EXPECT_EQ(light.kind, LIGHT::kOther);
}

TEST(Records, AVertexStartsAtRestWithWEqualOne) {
    const VERTEX vertex(1, 2, 3);
    EXPECT_EQ(vertex.position, (Vector4{1, 2, 3, 1}));
    EXPECT_EQ(vertex.restPosition, (Vector4{1, 2, 3, 1}));
    EXPECT_TRUE(vertex.weights.empty());
}

TEST(Records, EvaluateTranslateTakesMissingCurvesAsZero) {
    MESH mesh("m");
    mesh.translateY = std::make_unique<ANIM>(1);
    mesh.translateY->keyValues[0] = 7.0;
    // translateY has one key, so any frame gives 7; the absent X and Z curves give 0, and the
    // result is also stored in translateValue.
    EXPECT_EQ(evaluateTranslate(mesh, 3), (Vector4{0, 7, 0, 1}));
    EXPECT_EQ(mesh.translateValue, (Vector4{0, 7, 0, 1}));
}

TEST(Records, TexturePixelsAreAllocatedOnlyForSaneSizes) {
    TEXTURE texture("skin.tga");
    ASSERT_TRUE(texture.allocatePixels(2, 3));
    EXPECT_EQ(texture.pixels.size(), 6u);
    struct Case {
        std::int32_t width;
        std::int32_t height;
    };
    const Case refused[] = {{0, 4},
                            {4, -1},
                            {TEXTURE::kMaxSide + 1, 1},
                            {8192, 8192},
                            {std::numeric_limits<std::int32_t>::max(), 2}};
    for (const auto& c : refused) {
        EXPECT_FALSE(texture.allocatePixels(c.width, c.height)) << c.width << "x" << c.height;
        // A refused size leaves the earlier 2 by 3 allocation untouched.
        EXPECT_EQ(texture.width, 2);
        EXPECT_EQ(texture.pixels.size(), 6u);
    }
}

TEST(Records, StoredIndicesAreFollowedOnlyInsideTheirList) {
    MESH mesh("m");
    mesh.vertices.emplace_back(1, 1, 1);
    FACE face;
    face.vertexIndices = {0, 5, -1};
    face.textureCoordinateIndices = {-1, -1};
    face.normalIndices = {0, 0, 0};
    // Three vertex, two coordinate and three normal indices give 2 corners, the length of the
    // shortest list here.
    EXPECT_EQ(face.cornerCount(), 2u);
    EXPECT_NE(elementAt(mesh.vertices, face.vertexIndices[0]), nullptr);
    EXPECT_EQ(elementAt(mesh.vertices, face.vertexIndices[1]), nullptr);
    EXPECT_EQ(elementAt(mesh.vertices, face.vertexIndices[2]), nullptr);
    mesh.blendWeights.push_back(nullptr);
    // pointeeAt gives null both for a stored null pointer and for an index past the end.
    EXPECT_EQ(pointeeAt(mesh.blendWeights, 0), nullptr);
    EXPECT_EQ(pointeeAt(mesh.blendWeights, 1), nullptr);
}

TEST(Records, FrameNumbersTruncateAndSaturate) {
    struct Case {
        double in;
        std::int32_t truncated;
        std::int32_t rounded;
    };
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    // The rounded column fits adding one half and truncating toward zero: -9.7 becomes -9.2 and so
    // -9, not -10. Values beyond the 32-bit range saturate and NaN gives 0.
    const Case cases[] = {
        {9.7, 9, 10},
        {-9.7, -9, -9},
        {0.49, 0, 0},
        {1.5, 1, 2},
        {1e300, kMax, kMax},
        {-1e300, kMin, kMin},
        {std::numeric_limits<double>::quiet_NaN(), 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(truncateFrame(c.in), c.truncated) << c.in;
        EXPECT_EQ(roundFrame(c.in), c.rounded) << c.in;
    }
}

}  // namespace
}  // namespace plimbo
