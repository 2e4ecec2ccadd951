// Frames of small scenes drawn by the real Mesa renderer: alpha, outline,
// lights, visibility, colour curves, textures, projections, sample counts
// and golden images.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>

#include "RenderFixture.h"
#include "SceneBuilder.h"
#include "animation/Skeleton.h"

namespace plimbo {
namespace {

using test::addJoint;
using test::addLight;
using test::constant;
using test::curve;
using test::Image;
using test::makeQuad;
using test::QuadShape;
using test::Rgba;

// Compares each channel within the tolerance and names the one that fails. A tolerance of 0 is
// used where the cleared background must be exact, and 1 where blended values must round to 128
// and 64.
void expectRgba(const Rgba& actual, int r, int g, int b, int a, int tolerance = 2) {
    EXPECT_NEAR(actual.r, r, tolerance) << "red";
    EXPECT_NEAR(actual.g, g, tolerance) << "green";
    EXPECT_NEAR(actual.b, b, tolerance) << "blue";
    EXPECT_NEAR(actual.a, a, tolerance) << "alpha";
}

// The default view (no camera, translation (0, 0, -200)) sees about +-102
// units at the origin: a 64 x 64 frame puts x = +-50 at columns 16 and 48.
class FrameDrawing : public test::RenderFixture {
  protected:
    // Takes the reference before ownership passes to the model. Moving the unique_ptr does not
    // move the mesh, so the reference stays valid while the model holds it.
    MESH& addMesh(std::unique_ptr<MESH> mesh) {
        MESH& ref = *mesh;
        scene.model.addMesh(std::move(mesh));
        return ref;
    }
    // The default quad is opaque red and spans +-50, which at the default view covers columns 16
    // to 48 of a 64-pixel frame.
    MESH& addQuad(const QuadShape& shape = {.left = -50,
                                            .bottom = -50,
                                            .right = 50,
                                            .top = 50,
                                            .color = {1.0f, 0.0f, 0.0f, 1.0f}}) {
        // The name comes from the mesh count, so successive quads are named quad0, quad1 and so
        // on.
        return addMesh(makeQuad("quad" + std::to_string(scene.model.meshes.size()), shape));
    }
};

TEST_F(FrameDrawing, TheBackgroundStaysFullyTransparentAndOpaqueColourStaysOpaque) {
    ASSERT_TRUE(makeContext(64, 64));
    addQuad();
    render();
    // Exactly one presentation per render.
    ASSERT_EQ(presenter.calls, 1);
    expectRgba(presenter.rawAt(32, 32), 255, 0, 0, 255);
    // Column 8 lies left of the quad's edge at column 16, so it must stay as transparent as the
    // corners.
    for (const auto& [x, y] : {std::pair{0, 0}, {63, 0}, {0, 63}, {63, 63}, {8, 32}}) {
        expectRgba(presenter.rawAt(x, y), 0, 0, 0, 0, 0);
    }
}

TEST_F(FrameDrawing, AHalfTransparentFragmentIsStoredWithAlphaSquaredAndColourScaled) {
    ASSERT_TRUE(makeContext(64, 64));
    // Worked numbers: colour 1.0 blended by alpha 0.5 gives 0.5, or 128. Alpha is blended by its
    // own 0.5, giving 0.25, or 64.
    addQuad(
        {.left = -50, .bottom = -50, .right = 50, .top = 50, .color = {1.0f, 1.0f, 1.0f, 0.5f}});
    render();
    // Blending on all four channels over the cleared background.
    expectRgba(presenter.rawAt(32, 32), 128, 128, 128, 64, 1);
}

TEST_F(FrameDrawing, TheAlphaCurveAndOffsetChangeTheMaterialAlpha) {
    ASSERT_TRUE(makeContext(64, 64));
    MESH& mesh = addQuad(
        {.left = -50, .bottom = -50, .right = 50, .top = 50, .color = {1.0f, 1.0f, 1.0f, 0.8f}});
    mesh.alpha = constant(0.5);        // a = 0.8 * 0.5
    mesh.alphaOffset = constant(0.1);  // a = 0.4 + 0.1
    // The curve and offset end at an alpha of 0.5, the same as the previous test, so the pixel
    // must match it. This shows the offset is added after the curve's scaling.
    render();
    expectRgba(presenter.rawAt(32, 32), 128, 128, 128, 64, 1);
}

TEST_F(FrameDrawing, TheOutlineShowsAtEdgeLevelHundredthAndNotAtZero) {
    // Close up, 0.01 units are a few pixels: the view sees +-0.535 at
    // distance 1.05, so x = 0.25 lands near column 188 of 256.
    scene.viewTranslation.z = -1.05f;
    ASSERT_TRUE(makeContext(256, 256));
    MESH& mesh = addQuad({.left = -0.25f,
                          .bottom = -0.25f,
                          .right = 0.25f,
                          .top = 0.25f,
                          .color = {1.0f, 1.0f, 1.0f, 1.0f},
                          .bevel = 1.0f});
    // At this distance 0.01 units is about 2 pixels. The quad's edges fall near columns 68 and
    // 188, so columns 66 and 189 lie just outside them.
    mesh.edgeLevel = 0.01;
    render();
    expectRgba(presenter.rawAt(128, 128), 255, 255, 255, 255);
    // Flat dark grey just outside the silhouette on every side.
    for (const auto& [x, y] : {std::pair{189, 128}, {66, 128}, {128, 66}, {128, 189}}) {
        SCOPED_TRACE(::testing::Message() << "pixel " << x << ", " << y);
        // 51 is 0.2 of 255 on each colour channel, with the pixel opaque.
        expectRgba(presenter.rawAt(x, y), 51, 51, 51, 255);
    }
    // With an edge level of zero no outline is drawn. The pixel outside the silhouette returns to
    // the cleared background, and the inside is unchanged.
    mesh.edgeLevel = 0.0;
    render();
    expectRgba(presenter.rawAt(189, 128), 0, 0, 0, 0, 0);
    expectRgba(presenter.rawAt(128, 128), 255, 255, 255, 255);
}

TEST_F(FrameDrawing, TwoDirectionalLightsAreBothEnabledAndBothLightTheMesh) {
    ASSERT_TRUE(makeContext(64, 64));
    addQuad();
    render();
    // With no lights in the model, lighting stays off and the quad keeps its material red.
    EXPECT_FALSE(scene.viewControl.lightingOn);
    expectRgba(presenter.rawAt(32, 32), 255, 0, 0, 255);  // unlit: the current colour

    addLight(scene.model, LIGHT::kDirectional, {0.4f, 0.4f, 0.4f, 0.0f});
    render();
    EXPECT_TRUE(scene.viewControl.lightingOn);
    // One light with a diffuse of 0.4 gives 0.4 x 255 = 102 on red.
    expectRgba(presenter.rawAt(32, 32), 102, 0, 0, 255);

    addLight(scene.model, LIGHT::kDirectional, {0.4f, 0.4f, 0.4f, 0.0f});
    render();
    EXPECT_EQ(glIsEnabled(GL_LIGHT0), GL_TRUE);
    EXPECT_EQ(glIsEnabled(GL_LIGHT1), GL_TRUE);
    EXPECT_EQ(glIsEnabled(GL_LIGHT2), GL_FALSE);
    // The two lights add: 0.8 x 255 = 204. Only lights 0 and 1 are enabled, one for each light in
    // the model.
    expectRgba(presenter.rawAt(32, 32), 204, 0, 0, 255);
    std::array<GLfloat, 4> position{};
    glGetLightfv(GL_LIGHT1, GL_POSITION, position.data());
    // A w of zero marks a directional light in GL. The direction (0, 0, 1) is the unturned +z
    // axis, the one the next test rotates.
    EXPECT_EQ(position, (std::array<GLfloat, 4>{0.0f, 0.0f, 1.0f, 0.0f}));
}

TEST_F(FrameDrawing, LightsShineAlongTheirRotatedZAxisAndAmbientLightsOnlyAddAmbient) {
    ASSERT_TRUE(makeContext(64, 64));
    MESH& mesh = addQuad();
    // With a blue ambient material colour, the ambient terms show only in blue, so any red at the
    // centre would have to come from the directional light.
    mesh.ambientColor = {0.0f, 0.0f, 1.0f, 1.0f};
    // Turned 90 degrees about y the light grazes the quad: no diffuse.
    addLight(scene.model, LIGHT::kDirectional, {1.0f, 1.0f, 1.0f, 0.0f}, 0.0, 90.0);
    addLight(scene.model, LIGHT::kAmbient, {0.0f, 0.0f, 0.5f, 0.0f});
    // Blue comes to (0.5 + 0.2) x 255 = 178.5, read as 179. Red is 0 because the turned light adds
    // no diffuse.
    render();
    // GL's own global ambient (0.2) adds to the ambient light's 0.5.
    expectRgba(presenter.rawAt(32, 32), 0, 0, 179, 255);
}

TEST_F(FrameDrawing, OnlyAVisibilityOfExactlyZeroHidesAMesh) {
    ASSERT_TRUE(makeContext(64, 64));
    MESH& mesh = addQuad();
    struct Case {
        double visibility;
        bool drawn;
    };
    for (const Case c :
         {Case{1.0, true}, Case{0.5, true}, Case{1e-9, true}, Case{0.0, false}, Case{-0.5, true}}) {
        // Tiny and negative visibilities still draw the quad; only exactly 0.0 leaves the centre
        // at alpha 0.
        mesh.visibility = constant(c.visibility);
        render();
        EXPECT_EQ(presenter.rawAt(32, 32).a, c.drawn ? 255 : 0) << "visibility " << c.visibility;
    }
}

TEST_F(FrameDrawing, ColourCurvesAreScaledByTheDiffuseCurveWhichDefaultsToZero) {
    ASSERT_TRUE(makeContext(64, 64));
    MESH& mesh = addQuad(
        {.left = -50, .bottom = -50, .right = 50, .top = 50, .color = {0.2f, 1.0f, 0.0f, 1.0f}});
    // Only the red curve is set, and it is scaled by the default diffuse of 0. Red therefore drops
    // from the material's 0.2 to 0, while green, which has no curve, keeps its 1.
    mesh.colorRed = constant(1.0);
    render();
    expectRgba(presenter.rawAt(32, 32), 0, 255, 0, 255);
    mesh.diffuse = constant(0.5);
    mesh.colorBlue = constant(1.0);
    render();
    // With a diffuse of 0.5, both red and blue become 1 x 0.5, or 128.
    expectRgba(presenter.rawAt(32, 32), 128, 255, 128, 255);
}

TEST_F(FrameDrawing, VertexColoursReplaceTheMaterialColourExceptWhereRedIsNegative) {
    ASSERT_TRUE(makeContext(64, 64));
    MESH& mesh = addQuad();
    mesh.alpha = constant(0.5);
    // All corners blue, alpha scaled by the alpha curve; then one corner "none".
    mesh.vertexColors.assign(4, COLOR{0.0, 0.0, 1.0, 1.0});
    render();
    // Blue 1 at alpha 0.5 (vertex alpha 1 times the alpha curve) blends to 128 blue and 64 alpha,
    // as in the half-transparent test.
    expectRgba(presenter.rawAt(32, 32), 0, 0, 128, 64, 1);
    // Red below zero marks a corner as having no colour; with all four corners marked, the
    // material colour is used.
    mesh.vertexColors.assign(4, COLOR{-1.0, 1.0, 1.0, 1.0});
    render();
    // No vertex colour at all: the material colour with alpha 0.5.
    expectRgba(presenter.rawAt(32, 32), 128, 0, 0, 64, 1);
    mesh.vertexColors.resize(1);  // fewer colours than vertices: no crash
    render();
    // The one colour left after the resize is the negative-red one, so the result stays the
    // material colour.
    expectRgba(presenter.rawAt(32, 32), 128, 0, 0, 64, 1);
}

TEST_F(FrameDrawing, TexturesModulateTheColourOnlyForMeshesWithATextureIndex) {
    // A 2 x 2 embedded texture: green bottom-left, the rest white.
    auto texture = std::make_unique<TEXTURE>("skin.tga");
    ASSERT_TRUE(texture->allocatePixels(2, 2));
    texture->pixels = {0xFF00FF00u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    scene.model.addTexture(std::move(texture));
    // Both the texture and its name are added; textureIndex 0 below refers to this first name.
    scene.model.addTextureName("skin.tga");
    MESH& textured = addQuad(
        {.left = -50, .bottom = -50, .right = 0, .top = 50, .color = {1.0f, 1.0f, 1.0f, 1.0f}});
    MESH& plain = addQuad(
        {.left = 0, .bottom = -50, .right = 50, .top = 50, .color = {1.0f, 1.0f, 1.0f, 1.0f}});
    textured.textureIndex = 0;
    textured.textureFilter = 0;  // nearest: texel colours exactly
    plain.textureIndex = -1;
    ASSERT_TRUE(makeContext(64, 64));
    render();
    // The textured quad covers columns 16 to 32 and the plain one 32 to 48. At the same row,
    // column 40 stays white because the plain mesh has index -1.
    expectRgba(presenter.rawAt(20, 44), 0, 255, 0, 255);  // bottom-left texel
    expectRgba(presenter.rawAt(20, 20), 255, 255, 255, 255);
    expectRgba(presenter.rawAt(40, 44), 255, 255, 255, 255);
    // An index past the texture names draws untextured instead of reading past them.
    textured.textureIndex = 500;
    render();
    // With index 500, the same pixel loses the green texel and shows the white material colour.
    expectRgba(presenter.rawAt(20, 44), 255, 255, 255, 255);
}

TEST_F(FrameDrawing, BrokenFaceCornersAreSkippedAndSingleSidedMeshesAreCulled) {
    ASSERT_TRUE(makeContext(64, 64));
    MESH& mesh = addQuad();
    FACE broken;
    // Vertex index 7 is past the quad's four vertices, and -1 is negative. Normal index 99 and
    // texture-coordinate indices -1 and 5 are out of range too, and both of those lists are
    // shorter than the vertex list.
    broken.vertexIndices = {0, 7, -1, 2, 3};
    broken.normalIndices = {0, 0, 0, 99};  // shorter than the vertex list
    broken.textureCoordinateIndices = {-1, 5};
    mesh.faces.push_back(broken);
    render();
    // The skipped corners leave the quad's own face intact, so the centre stays red.
    expectRgba(presenter.rawAt(32, 32), 255, 0, 0, 255);
    // Seen from behind, a single-sided quad disappears.
    scene.rotY = 180.0f;
    mesh.doubleSided = 0;
    // Dropping the broken face leaves only the quad's own face to be culled.
    mesh.faces.resize(1);
    render();
    expectRgba(presenter.rawAt(32, 32), 0, 0, 0, 0, 0);
    mesh.doubleSided = 1;
    // Marked double-sided again, the turned quad shows once more.
    render();
    expectRgba(presenter.rawAt(32, 32), 255, 0, 0, 255);
}

// The projection matrix of a gluPerspective call followed by a translation.
std::array<GLdouble, 16> expectedPerspective(double fieldOfView, double aspect, double nearPlane,
                                             double farPlane, float z) {
    // Builds the reference on GL's own projection stack and pops it afterwards, so the matrix the
    // renderer left current is unchanged for the next read. A current context is required.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluPerspective(fieldOfView, aspect, nearPlane, farPlane);
    glTranslatef(0.0f, 0.0f, z);
    std::array<GLdouble, 16> m{};
    glGetDoublev(GL_PROJECTION_MATRIX, m.data());
    glPopMatrix();
    return m;
}

TEST_F(FrameDrawing, TheDefaultProjectionUsesTheNearAndFarPlanesOfTheTranslation) {
    ASSERT_TRUE(makeContext(48, 64));
    addQuad();
    struct Case {
        float z;
        double nearPlane;
        double farPlane;
    };
    // At z 0 the planes are 1 and 501; at z -200 they are 100 and 600. In both cases the far plane
    // lies 500 beyond the near.
    for (const Case c : {Case{0.0f, 1.0, 501.0}, Case{-200.0f, 100.0, 600.0}}) {
        scene.viewTranslation.z = c.z;
        render();
        std::array<GLdouble, 16> actual{};
        glGetDoublev(GL_PROJECTION_MATRIX, actual.data());
        // Uses 54 degrees vertically and the 48 / 64 = 0.75 aspect of the context. Elements are
        // compared one by one in GL's column order.
        const auto expected = expectedPerspective(54.0, 48.0 / 64.0, c.nearPlane, c.farPlane, c.z);
        for (std::size_t i = 0; i < 16; ++i) {
            EXPECT_NEAR(actual[i], expected[i], 1e-6) << "z " << c.z << ", element " << i;
        }
    }
}

TEST_F(FrameDrawing, TheActiveCameraLooksFromItsPlaceAlongItsRotation) {
    ASSERT_TRUE(makeContext(64, 64));
    auto camera = std::make_unique<CAMERA>("persp");
    camera->translateX = constant(30.0);
    camera->translateZ = constant(400.0);
    camera->verticalFieldOfView = 30.0;
    scene.model.addCamera(std::move(camera));
    scene.model.findCamera("persp");
    // With no view translation, the picture comes from the camera's own placement alone.
    scene.viewTranslation.z = 0.0f;
    // A small quad at x = 30: in the middle of the camera's picture.
    addQuad({.left = 25, .bottom = -5, .right = 35, .top = 5, .color = {0.0f, 1.0f, 0.0f, 1.0f}});
    render();
    // The camera stands at x 30 and looks toward the origin's plane, so the quad at x 30 fills the
    // centre and column 10 stays empty.
    expectRgba(presenter.rawAt(32, 32), 0, 255, 0, 255);
    expectRgba(presenter.rawAt(10, 32), 0, 0, 0, 0, 0);
    // Turned 10 degrees about y, the camera looks past it on the left.
    scene.model.cameras[0]->rotateY = constant(-10.0);
    render();
    expectRgba(presenter.rawAt(32, 32), 0, 0, 0, 0, 0);
}

// A small character: a lit, textured, outlined body, a skinned arm bent by
// its joint at frame 10, a blend-shaped patch and a second light.
class GoldenScene : public FrameDrawing {
  protected:
    void build() {
        CharacterModel& model = scene.model;
        auto texture = std::make_unique<TEXTURE>("checker.tga");
        ASSERT_TRUE(texture->allocatePixels(4, 4));
        for (int i = 0; i < 16; ++i) {
            // i % 4 is the column and i / 4 the row; the parity of their sum alternates dark and
            // light texels.
            const bool dark = ((i % 4) + (i / 4)) % 2 == 0;
            texture->pixels[static_cast<std::size_t>(i)] = dark ? 0xFF402080u : 0xFFE0F0FFu;
        }
        model.addTexture(std::move(texture));
        model.addTextureName("checker.tga");

        MESH& body = addMesh(makeQuad("body", {.left = -40,
                                               .bottom = -60,
                                               .right = 20,
                                               .top = 40,
                                               .color = {1.0f, 1.0f, 1.0f, 1.0f},
                                               .bevel = 0.6f}));
        body.textureIndex = 0;
        body.edgeLevel = 3.0;
        body.specularColor = {0.5f, 0.5f, 0.5f, 1.0f};
        body.cosinePower = 20.0f;
        body.ambientColor = {0.2f, 0.2f, 0.2f, 1.0f};

        // Parent -1 makes the shoulder a root. The elbow's parent 0 is the shoulder, the first
        // joint added.
        addJoint(model, "shoulder", -1).translateX = constant(20.0);
        JOINT& elbow = addJoint(model, "elbow", 0);
        elbow.translateX = constant(30.0);
        // The elbow turns from 0 degrees at frame 1 to 45 degrees at frame 10.
        elbow.rotateZ = curve({{1.0, 0.0}, {10.0, 45.0}});
        MESH& arm = addMesh(makeQuad("arm", {.left = 20,
                                             .bottom = -8,
                                             .right = 80,
                                             .top = 8,
                                             .z = 1.0f,
                                             .color = {0.9f, 0.6f, 0.2f, 1.0f}}));
        // Two corners weigh fully on joint 0 and two on joint 1, so bending the elbow moves one
        // end of the arm and stretches the quad.
        arm.vertices[0].weights = {{0, 1.0}};
        arm.vertices[3].weights = {{0, 1.0}};
        arm.vertices[1].weights = {{1, 1.0}};
        arm.vertices[2].weights = {{1, 1.0}};

        MESH& patch = addMesh(makeQuad("patch", {.left = -30,
                                                 .bottom = 10,
                                                 .right = 0,
                                                 .top = 30,
                                                 .z = 2.0f,
                                                 .color = {0.2f, 0.4f, 1.0f, 0.7f}}));
        auto wide = makeQuad("patch-wide", {.left = -38, .bottom = 10, .right = 8, .top = 36});
        wide->shown = false;
        addMesh(std::move(wide));
        // Target 3 is the patch-wide mesh, the fourth added after body, arm and patch. Being
        // hidden, it is not drawn itself and only reshapes the patch, with a weight rising from 0
        // to 0.5 by frame 10.
        patch.blendTargets = {3};
        patch.blendWeights.push_back(curve({{1.0, 0.0}, {10.0, 0.5}}));

        addLight(model, LIGHT::kDirectional, {0.8f, 0.8f, 0.8f, 0.0f}, -20.0, 25.0);
        addLight(model, LIGHT::kPoint, {0.3f, 0.2f, 0.2f, 0.0f}, 30.0, -40.0);
        // Start and end frames of 10, with frame 10, pin the animation there. In every render the
        // elbow is at 45 degrees and the blend at 0.5.
        scene.viewControl.startFrame = 1;
        scene.viewControl.playing = true;
        scene.animation.startFrame = 10;
        scene.animation.endFrame = 10;
        scene.animation.frame = 10.0;
        scene.viewTranslation = {5.0f, 0.0f, -180.0f};
        scene.rotX = 10.0f;
        scene.rotY = -15.0f;
    }
};

TEST_F(GoldenScene, MatchesItsGoldenImageWithOneAndFourSamples) {
    build();
    std::vector<int> partlyCovered;
    for (const std::int32_t samples : {1, 4}) {
        // A pixel format of 0 means the driver offers none with this sample count. The test
        // records a failure for that count and moves on to the next.
        if (pixelFormatFor(samples) == 0) {
            ADD_FAILURE() << samples << " samples are not offered by the driver";
            continue;
        }
        SCOPED_TRACE(::testing::Message() << samples << " samples");
        // The previous sample count's context is released before one with the new count is made.
        if (scene.gl.bound) {
            releaseContext(scene, messageBox);
        }
        ASSERT_TRUE(makeContext(96, 128, samples));
        EXPECT_EQ(scene.gl.context.samples(), samples);
        const Image image = render();
        EXPECT_TRUE(test::matchesGolden("character-" + std::to_string(samples) + "x", image));
        int partial = 0;
        // Index 3 and every fourth byte after it hold alpha. Pixels with alpha strictly between 0
        // and 255 count as partly covered.
        for (std::size_t i = 3; i < image.rgba.size(); i += 4) {
            partial += image.rgba[i] > 0 && image.rgba[i] < 255 ? 1 : 0;
        }
        partlyCovered.push_back(partial);
    }
    // Multisampling leaves partly covered pixels along every silhouette; one
    // sample only where the translucent patch is.
    ASSERT_EQ(partlyCovered.size(), 2u);
    // Four samples must give more than 100 partly covered pixels beyond the one-sample count.
    EXPECT_GT(partlyCovered[1], partlyCovered[0] + 100);
}

// The tolerance of the golden comparison must still see real faults.
TEST_F(GoldenScene, TheGoldenComparisonCatchesAMissingLightALostTextureAndAWrongMatrix) {
    if (test::updatingGoldens()) {
        GTEST_SKIP() << "the goldens are being rewritten";
    }
    // The mismatches below are the point of the test: they leave no
    // actual image behind.
    const std::string actualImage = test::actualImagePath("character-1x");
    // Removed first, so the final check shows that none of the failing comparisons below wrote the
    // file.
    std::filesystem::remove(actualImage);
    build();
    ASSERT_TRUE(makeContext(96, 128, 1));
    ASSERT_TRUE(test::matchesGolden("character-1x", render()));

    scene.model.lights.pop_back();
    // comparesWithGolden reports a mismatch without writing the actual image. matchesGolden, as
    // the last test shows, writes it on failure.
    EXPECT_FALSE(test::comparesWithGolden("character-1x", render())) << "missing light";
    // Re-adding the same point light restores the match, which shows the mismatch came from the
    // light alone.
    addLight(scene.model, LIGHT::kPoint, {0.3f, 0.2f, 0.2f, 0.0f}, 30.0, -40.0);
    ASSERT_TRUE(test::matchesGolden("character-1x", render()));

    // The textures are released while the model is untouched, so the body loses its checker.
    releaseTextures(scene.textureNames);
    EXPECT_FALSE(test::comparesWithGolden("character-1x", render())) << "lost texture";
    loadTextures(scene.model, scene.textureNames);
    ASSERT_TRUE(test::matchesGolden("character-1x", render()));

    scene.rotY += 2.0f;
    EXPECT_FALSE(test::comparesWithGolden("character-1x", render())) << "model turned by 2 degrees";
    scene.rotY -= 2.0f;
    // This gives 40 instead of 45 degrees at the pinned frame 10.
    scene.model.joints[1]->rotateZ = curve({{1.0, 0.0}, {10.0, 40.0}});
    EXPECT_FALSE(test::comparesWithGolden("character-1x", render())) << "joint 5 degrees off";
    EXPECT_FALSE(std::filesystem::exists(actualImage));
}

TEST_F(GoldenScene, TheActualImageIsWrittenOnlyWhenTheComparisonFails) {
    if (test::updatingGoldens()) {
        GTEST_SKIP() << "the goldens are being rewritten";
    }
    const std::string actualImage = test::actualImagePath("character-1x");
    std::filesystem::remove(actualImage);
    build();
    ASSERT_TRUE(makeContext(96, 128, 1));
    EXPECT_TRUE(test::matchesGolden("character-1x", render()));
    // matchesGolden leaves nothing behind when it passes.
    EXPECT_FALSE(std::filesystem::exists(actualImage)) << "written beside a passing comparison";

    scene.rotY += 2.0f;
    const test::Image turned = render();
    const ::testing::AssertionResult mismatch = test::matchesGolden("character-1x", turned);
    EXPECT_FALSE(mismatch);
    // The failure message names the path of the image it wrote.
    EXPECT_NE(std::string(mismatch.message()).find(actualImage), std::string::npos)
        << mismatch.message();
    const std::optional<test::Image> written = test::readPngFile(actualImage);
    ASSERT_TRUE(written.has_value()) << "no actual image after a failed comparison";
    // With tolerance 0 no pixel differs, so the written file holds exactly the rendered image.
    EXPECT_EQ(test::compareImages(*written, turned, 0).pixelsOver, 0);
    std::filesystem::remove(actualImage);
}

}  // namespace
}  // namespace plimbo
