// Headless snapshots: a character loaded, posed at a frame, rendered off
// screen and written as a straight-alpha PNG.
#include "render/Snapshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "ImageCompare.h"
#include "SceneBuilder.h"
#include "TempDir.h"
#include "render/context/PixelFormatProbe.h"

namespace plimbo {
namespace {

using test::addJoint;
using test::constant;
using test::curve;
using test::makeQuad;

// A body with a translucent patch and an arm that its joint lifts between
// frames 1 and 20, and an equipment item that is hidden until equipped.
bool loadCharacter(const std::string& path, SceneState& scene, std::string& error) {
    // Only this one path loads; any other fails with "no such file", which the failure test
    // expects after the path in the message.
    if (path != "character.glj") {
        error = "no such file";
        return false;
    }
    CharacterModel& model = scene.model;
    // The body spans x from -40 to 20 and y from -60 to 40; the patch drawn next sits inside it at
    // z 1, nearer than the body, with alpha 0.5.
    model.addMesh(makeQuad(
        "body",
        {.left = -40, .bottom = -60, .right = 20, .top = 40, .color = {0.9f, 0.9f, 0.8f, 1.0f}}));
    model.addMesh(makeQuad("patch", {.left = -30,
                                     .bottom = 0,
                                     .right = 0,
                                     .top = 30,
                                     .z = 1.0f,
                                     .color = {0.0f, 0.5f, 1.0f, 0.5f}}));
    // Joint 0 has no parent (-1); its z rotation is 0 at frame 1 and 60 at frame 20, so a snapshot
    // at frame 20 poses it at 60 degrees.
    addJoint(model, "shoulder", -1).rotateZ = curve({{1.0, 0.0}, {20.0, 60.0}});
    // addMesh returns the index of the mesh just added, which is used to get a reference to the
    // arm so its vertices can be weighted.
    MESH& arm = *model.meshes[model.addMesh(makeQuad("arm", {.left = 0,
                                                             .bottom = -8,
                                                             .right = 70,
                                                             .top = 8,
                                                             .z = 2.0f,
                                                             .color = {1.0f, 0.3f, 0.1f, 1.0f}}))];
    // Every arm vertex is weighted 1.0 to joint 0, so the whole arm turns with the shoulder curve.
    for (VERTEX& vertex : arm.vertices) {
        vertex.weights = {{0, 1.0}};
    }
    // The frame range matches the curve's first and last keys.
    scene.viewControl.startFrame = 1;
    scene.viewControl.endFrame = 20;
    scene.viewTranslation.z = -200.0f;
    return true;
}

class Snapshot : public testing::Test {
  protected:
    // Every snapshot is 96 x 128, written inside the test's temporary directory, from the one data
    // path loadCharacter accepts; samples keep their default.
    SnapshotOptions options(std::int32_t frame, const std::string& file = "shot.png") {
        SnapshotOptions result;
        result.outputPath = directory.file(file);
        result.dataFilePath = "character.glj";
        result.frame = frame;
        result.width = 96;
        result.height = 128;
        return result;
    }

    test::TempDir directory;
};

TEST_F(Snapshot, WritesTheFrameWithStraightAlphaAndMatchesItsGolden) {
    SceneState scene;
    const SnapshotResult result = takeSnapshot(options(20), scene, loadCharacter);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(result.samples, 1);
    // takeSnapshot releases the context before returning, even on success.
    EXPECT_FALSE(scene.gl.hasContext()) << "the context is released afterwards";
    const std::optional<test::Image> image = test::readPngFile(options(20).outputPath);
    ASSERT_TRUE(image.has_value());
    ASSERT_EQ(image->width, 96);
    ASSERT_EQ(image->height, 128);
    // The corner is expected to show only the cleared background, whose alpha stays 0.
    const test::Rgba corner = image->at(0, 0);
    EXPECT_EQ(corner.a, 0);
    // The half-transparent patch over the body: alpha 0.5 + 1 * 0.5 = 0.75...
    // over the cleared background alone it is stored as alpha 0.25 with its
    // colour given back undivided.
    EXPECT_TRUE(test::matchesGolden("snapshot-frame20", *image));
}

// Each snapshot gets its own scene state, so nothing posed at frame 1 carries over into frame 20.
TEST_F(Snapshot, TheJointsFollowTheirCurvesAtTheChosenFrame) {
    SceneState first;
    ASSERT_TRUE(takeSnapshot(options(1, "one.png"), first, loadCharacter).ok);
    SceneState last;
    ASSERT_TRUE(takeSnapshot(options(20, "twenty.png"), last, loadCharacter).ok);
    // At the last frame the joint's rotation equals the last key, 60.
    EXPECT_DOUBLE_EQ(last.model.joints[0]->currentRotate[2], 60.0);
    EXPECT_EQ(last.animation.integerFrame(), 20);
    const auto one = test::readPngFile(directory.file("one.png"));
    const auto twenty = test::readPngFile(directory.file("twenty.png"));
    ASSERT_TRUE(one && twenty);
    // Comparing at a tolerance of 4, the arm's turn must change more than 100 pixels between the
    // two frames.
    EXPECT_GT(test::compareImages(*one, *twenty, 4).pixelsOver, 100);
}

// Each case is traced against the four modes: 3 falls to 2 and 7 to 4. 1000 gives the largest
// mode, 8. Zero and negative requests fall back to the smallest mode, 1.
TEST(SnapshotMode, IsTheLargestModeNotAboveTheRequest) {
    const std::vector<AntialiasMode> modes = {
        {1, 1, "1倍"}, {2, 2, "2倍"}, {4, 4, "4倍"}, {8, 8, "8倍"}};
    struct Case {
        std::int32_t requested;
        std::int32_t samples;
    };
    for (const Case c :
         {Case{0, 1}, Case{-3, 1}, Case{1, 1}, Case{3, 2}, Case{4, 4}, Case{7, 4}, Case{1000, 8}}) {
        EXPECT_EQ(chooseSnapshotMode(modes, c.requested).samples, c.samples)
            << "asked for " << c.requested;
    }
}

// Skipped when the driver lacks a 4-sample mode, because the request could then not be met exactly
// and the sample counts checked below would differ.
TEST_F(Snapshot, DrawsWithTheChosenSampleCount) {
    std::vector<AntialiasMode> modes;
    ASSERT_TRUE(findPixelFormats(modes));
    if (std::none_of(modes.begin(), modes.end(),
                     [](const AntialiasMode& mode) { return mode.samples == 4; })) {
        GTEST_SKIP() << "the driver offers no 4-sample mode";
    }
    // The samples reported are those of the framebuffer the frame was drawn
    // in, and the slanted arm's edges show them: blended with 4 samples,
    // stepped with 1.
    SnapshotOptions plain = options(20, "plain.png");
    SnapshotOptions smooth = options(20, "smooth.png");
    smooth.samples = 4;
    SceneState plainScene;
    const SnapshotResult plainResult = takeSnapshot(plain, plainScene, loadCharacter);
    ASSERT_TRUE(plainResult.ok) << plainResult.message;
    EXPECT_EQ(plainResult.samples, 1);
    SceneState smoothScene;
    const SnapshotResult smoothResult = takeSnapshot(smooth, smoothScene, loadCharacter);
    ASSERT_TRUE(smoothResult.ok) << smoothResult.message;
    EXPECT_EQ(smoothResult.samples, 4);
    const auto stepped = test::readPngFile(plain.outputPath);
    const auto blended = test::readPngFile(smooth.outputPath);
    ASSERT_TRUE(stepped && blended);
    // At tolerance 8, more than 20 pixels must differ, which only the smoothed edges can account
    // for, since both shots show frame 20.
    EXPECT_GT(test::compareImages(*blended, *stepped, 8).pixelsOver, 20);
}

// Each case runs on a fresh scene and must fail with a message containing its fragment and leave
// no context behind.
TEST_F(Snapshot, FailuresAreReportedAndWriteNothing) {
    struct Case {
        const char* what;
        SnapshotOptions options;
        const char* messagePart;
    };
    SnapshotOptions unknownFile = options(1);
    unknownFile.dataFilePath = "missing.glj";
    SnapshotOptions tooWide = options(1);
    // A width of 9000 must be refused, and its message names the requested size.
    tooWide.width = 9000;
    SnapshotOptions empty = options(1);
    empty.height = 0;
    SnapshotOptions noDirectory = options(1);
    // The subdirectories do not exist, so the PNG cannot be written.
    noDirectory.outputPath = directory.file("no/such/dir/shot.png");
    SnapshotOptions noOutput = options(1);
    // An empty output path is refused before anything is drawn.
    noOutput.outputPath.clear();
    const Case cases[] = {
        {"unloadable data file", unknownFile, "missing.glj: cannot load the character: no such"},
        {"too wide", tooWide, "9000 x 128"},
        {"empty", empty, "96 x 0"},
        {"unwritable file", noDirectory, "shot.png"},
        {"no output", noOutput, "no snapshot file"},
    };
    for (const Case& c : cases) {
        SceneState scene;
        const SnapshotResult result = takeSnapshot(c.options, scene, loadCharacter);
        EXPECT_FALSE(result.ok) << c.what;
        EXPECT_NE(result.message.find(c.messagePart), std::string::npos)
            << c.what << ": " << result.message;
        EXPECT_FALSE(scene.gl.hasContext()) << c.what;
    }
    // No case may leave a file behind, not even a partial one.
    EXPECT_TRUE(std::filesystem::is_empty(directory.path()));
}

}  // namespace
}  // namespace plimbo
