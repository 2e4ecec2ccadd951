// The pass that ends a load: geometry defaults, skinned normals, re-centring,
// baking, the checks that keep the deformation inside its lists, sounds,
// message tables, the default camera and the viewer updates.
#include "grammar/LoadFinalisation.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "LoadHarness.h"
#include "TinySound.h"
#include "grammar/DefaultCamera.h"

namespace plimbo {
namespace {

using testing::LoadHarness;

// Gives each test its own scratch directory under the gtest temp directory. The directory is named
// by process id and test name, so concurrent runs and different tests never share files. It is
// removed with everything in it when the object goes.
class ScratchFiles {
  public:
    // Reads the running test's name through current_test_info(), so an instance is made only
    // inside a test body, where that pointer is set.
    ScratchFiles()
        : directory_(std::filesystem::path(::testing::TempDir()) /
                     ("finalisation-" + std::to_string(::getpid()) + "-" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        std::filesystem::create_directories(directory_);
    }
    ~ScratchFiles() { std::filesystem::remove_all(directory_); }
    // Writes the bytes in binary mode, replacing any earlier file of that name. The unnamed stream
    // closes at the end of the statement, so the file is complete before its full path is handed
    // to the data-file text.
    std::string write(const std::string& name, const std::string& bytes) const {
        const auto path = directory_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    // Builds a path without creating the file, for entries that must name a file that does not
    // exist.
    std::string path(const std::string& name) const { return (directory_ / name).string(); }

  private:
    std::filesystem::path directory_;
};

// A mesh with no "vt" lines gets one (0, 0) coordinate per vertex, while one with its own "vt"
// lines keeps them; the model's vertex count is 3 + 1 = 4.
TEST(LoadFinalisation, MeshDefaultsAndWorkingArrays) {
    LoadHarness h;
    h.load(
        "mesh plain World\n"
        " v 0 0 0\n"
        " v 1 0 0\n"
        " v 1 1 0\n"
        " vn 0 0 1\n"
        "mesh mapped World\n"
        " v 0 0 0\n"
        " vt 0.5 0.5\n");
    const MESH& plain = h.mesh(0);
    ASSERT_EQ(plain.textureCoordinates.size(), 3u) << "one (0, 0) per vertex";
    EXPECT_EQ(plain.textureCoordinates[2].u, 0.0);
    EXPECT_EQ(plain.textureCoordinates[2].v, 0.0);
    ASSERT_EQ(h.mesh(1).textureCoordinates.size(), 1u) << "coordinates of the file are kept";
    EXPECT_EQ(h.mesh(1).textureCoordinates[0].u, 0.5);
    EXPECT_EQ(h.model().totalVertexCount, 4);
}

// Each mesh's vertices are stored minus its curves' frame-one translation: x is 11 - 10 = 1, y
// stays 2 with no translateY curve, and z is 3 - 2 = 1, in both the position and the rest
// position.
TEST(LoadFinalisation, NewMeshesAreStoredRelativeToTheirFrameOneTranslation) {
    LoadHarness h;
    const std::string first =
        "time: 1 30\n"
        "mesh moved World\n"
        " v 11 2 3\n"
        " translateX: 1 1 10 0 0 0 0\n"
        " translateZ: 3 0 0 1 2 2 4 0 0 0 0 0 0 0 0 0 0 0 0\n";
    h.load(first);
    const MESH& moved = h.mesh(0);
    // Keys one frame apart bake to their values: translateZ is 2 at frame 1.
    EXPECT_EQ(moved.vertices[0].position, (Vector4{1, 2, 1, 1}));
    EXPECT_EQ(moved.vertices[0].restPosition, (Vector4{1, 2, 1, 1}));
    // The time range ends at 30 and the curve holds 31 baked values; the other tests show the same
    // end-plus-one count (20 gives 21, 10 gives 11).
    EXPECT_EQ(moved.translateX->bakedValues.size(), 31u);

    // A second load adds to the model; the first mesh is not moved again.
    h.load("mesh other World\n v 5 5 5\n translateY: 1 1 5 0 0 0 0\n");
    EXPECT_EQ(h.mesh(0).vertices[0].restPosition, (Vector4{1, 2, 1, 1}));
    EXPECT_EQ(h.mesh(1).vertices[0].restPosition, (Vector4{5, 0, 5, 1}));
    EXPECT_EQ(h.model().totalVertexCount, 2) << "every vertex of the model counted once";
}

// Each normal copies the skin weights of the vertex it is paired with in a face corner. "1//2"
// gives normal 1 the weights of vertex 0 (0.25 on joint a, 0.75 on joint b), and "2//1" gives
// normal 0 those of vertex 1 (1 and 0). The "7//1" corner names a vertex past the two the mesh
// has, so it is reported and normal 0 keeps the weights of vertex 1.
TEST(LoadFinalisation, NormalsTakeTheWeightsOfTheirCornerVertex) {
    LoadHarness h;
    h.load(
        "mesh body World\n"
        " v 0 0 0\n"
        " v 1 0 0\n"
        " vn 0 0 1\n"
        " vn 0 1 0\n"
        " f 1//2 2//1 2\n"
        " f 7//1 1//9\n"
        "joint a\n"
        "joint b\n"
        "skincluster s\n"
        " joint 2 a b\n"
        " weight 0 0.25 0.75\n"
        " weight 1 1 0\n");
    const MESH& body = h.mesh(0);
    ASSERT_EQ(body.normals[1].weights.size(), 2u);
    EXPECT_EQ(body.normals[1].weights[1].weight, 0.75);
    EXPECT_EQ(body.normals[1].weights[1].jointIndex, 1);
    ASSERT_EQ(body.normals[0].weights.size(), 2u);
    EXPECT_EQ(body.normals[0].weights[0].weight, 1.0);
    EXPECT_NE(h.warnings.find("names vertex 7 of 2"), std::string::npos) << h.warnings;
}

// At the load's end only joint translate and rotate curves and blend envelopes are baked, 21
// values for frames up to 20. Joint scale, mesh rotation, blend target weights, and camera and
// light curves keep only their keys.
TEST(LoadFinalisation, BakesJointTransformsAndEnvelopesOnly) {
    LoadHarness h;
    h.load(
        "time: 0 20\n"
        "mesh body World\n"
        " rotateX: 1 1 1 0 0 0 0\n"
        "mesh shape World\n"
        "blend b 0\n"
        " base body\n"
        " envelope: 1 1 1 0 0 0 0\n"
        " target 0 shape\n"
        " weight: 1 1 1 0 0 0 0\n"
        "joint root\n"
        " translateY: 1 1 1 0 0 0 0\n"
        " rotateZ: 1 1 1 0 0 0 0\n"
        " scaleX: 1 1 1 0 0 0 0\n"
        "camera persp\n"
        " translateX: 1 1 1 0 0 0 0\n"
        "light point l\n"
        " translateX: 1 1 1 0 0 0 0\n");
    EXPECT_EQ(h.joint(0).translateY->bakedValues.size(), 21u);
    EXPECT_EQ(h.joint(0).rotateZ->bakedValues.size(), 21u);
    EXPECT_EQ(h.mesh(0).envelope->bakedValues.size(), 21u);
    EXPECT_TRUE(h.joint(0).scaleX->bakedValues.empty());
    EXPECT_TRUE(h.mesh(0).rotateX->bakedValues.empty());
    EXPECT_TRUE(h.mesh(0).blendWeights.at(0)->bakedValues.empty());
    EXPECT_TRUE(h.model().cameras.at(0)->translateX->bakedValues.empty());
    EXPECT_TRUE(h.model().lights.at(0)->translateX->bakedValues.empty());
}

// Finishing the load names the window, clears the loading flag and sets the viewer's z translation
// to 0 while keeping x and y. It also moves the frame from 17 to 1 and poses the joints there.
// rotateX, keyed in radians, is pi/2 at frame 1, and rotateY's single key is also pi/2, so both
// read 90 degrees.
TEST(LoadFinalisation, ViewerUpdatesThatEndTheLoad) {
    LoadHarness h;
    testing::TestWindow window;
    h.viewer.window = &window;
    h.viewer.translation = {3.0f, 4.0f, -200.0f};
    h.viewer.animation.frame = 17.0;
    h.load(
        "time: 1 10\n"
        "joint root\n"
        " rotateX: 3 0 0 1 1.5707964 2 3.1415927 0 0 0 0 0 0 0 0 0 0 0 0\n"
        " rotateY: 1 1 1.5707964 0 0 0 0\n");
    EXPECT_EQ(window.titles.back(), "Plimbo ぷりんぼ");
    EXPECT_FALSE(h.viewer.loading);
    EXPECT_EQ(h.viewer.translation.x, 3.0f);
    EXPECT_EQ(h.viewer.translation.y, 4.0f);
    EXPECT_EQ(h.viewer.translation.z, 0.0f);
    EXPECT_EQ(h.viewer.animation.frame, 1.0);
    const auto& rotate = h.joint(0).currentRotate;
    EXPECT_EQ(rotate[0], 90.0) << "the rotation at frame 1";
    EXPECT_EQ(rotate[1], 90.0);
    EXPECT_EQ(rotate[2], 0.0);

    LoadHarness windowless;  // at start-up there is no window to name
    // Without a window the title step is passed over, and the load still ends with the flag
    // cleared.
    windowless.load("mesh a World\n");
    EXPECT_FALSE(windowless.viewer.loading);
}

// A camera named "persp" from the file stands in for the default one: none is added, and the
// active index points at it, 1, rather than at the first camera.
TEST(LoadFinalisation, AFilePerspCameraIsKeptAndMadeActive) {
    LoadHarness h;
    h.load(
        "camera side\n"
        "camera persp\n"
        " vfov 40\n");
    ASSERT_EQ(h.model().cameras.size(), 2u) << "no default camera is added";
    EXPECT_EQ(h.model().activeCamera, 1);
    EXPECT_EQ(h.model().cameras[1]->verticalFieldOfView, 40.0);
}

// The default camera a model of known size gets, worked out by hand: the
// box's height h fills the 37.84-degree view from h / (2 tan 18.92 degrees)
// = 1.458719 h in front of the box's front face; the planes lie two box
// radii (half the box's diagonal) around the box's centre, the near one at
// least 1/20 of the centre's distance.
struct ExpectedCamera {
    float centreX, centreY, centreZ;  // the box's centre
    // The camera's translateZ at frame 1: the box's front-face z plus 1.458719 times its height,
    // e.g. 2 + 1.458719 x 20 = 31.174375.
    double cameraZ;
    // With d the camera's z minus the centre's z and D the box diagonal, this is the larger of d -
    // D and d / 20, e.g. 31.174375 - 22.715634 = 8.458741.
    double nearPlane;
    // d + D, e.g. 31.174375 + 22.715634 = 53.890009 for the 10 x 20 x 4 box.
    double farPlane;
};

// Checks a camera made by the default-camera step. It must be named "persp", be black, have each
// rotation as a single zero key at frame 1, and sit over the box's centre in x and y. The model's
// centre must be set to the box's centre.
void expectDefaultCamera(const CharacterModel& model, const ExpectedCamera& expected) {
    ASSERT_GE(model.activeCamera, 0);
    const CAMERA& camera = *model.cameras.at(static_cast<std::size_t>(model.activeCamera));
    EXPECT_EQ(camera.name, "persp");
    // 37.84 rounded to float and widened back to double, which is the value the stored angle is
    // expected to hold exactly.
    EXPECT_EQ(camera.verticalFieldOfView, 37.84000015258789);
    EXPECT_EQ(camera.color, (std::array<double, 3>{0.0, 0.0, 0.0}));
    EXPECT_DOUBLE_EQ(camera.translateX->evaluate(1), expected.centreX);
    EXPECT_DOUBLE_EQ(camera.translateY->evaluate(1), expected.centreY);
    // Absolute tolerance 1e-5 up to magnitude 1 and relative above it, so the 0.2-unit and
    // 2000-unit cases share one check.
    const auto near = [](double value) { return 1e-5 * std::max(1.0, std::abs(value)); };
    EXPECT_NEAR(camera.translateZ->evaluate(1), expected.cameraZ, near(expected.cameraZ));
    EXPECT_NEAR(camera.nearPlane, expected.nearPlane, near(expected.nearPlane));
    EXPECT_NEAR(camera.farPlane, expected.farPlane, near(expected.farPlane));
    for (const ANIM* rotation :
         {camera.rotateX.get(), camera.rotateY.get(), camera.rotateZ.get()}) {
        ASSERT_NE(rotation, nullptr);
        ASSERT_EQ(rotation->keyTimes, (std::vector<double>{1.0}));
        EXPECT_EQ(rotation->keyValues, (std::vector<double>{0.0}));
    }
    EXPECT_EQ(model.centre,
              (std::array<float, 3>{expected.centreX, expected.centreY, expected.centreZ}));
}

// A mesh named "BBX" alone decides the framing, and the "far" vertex at (100, 100, 100) does not
// widen the box. A single camera is added because the file has none.
TEST(DefaultCamera, FramesTheBoundingBoxMesh) {
    LoadHarness h;
    h.load(
        "mesh BBX World\n"
        " v -5 0 -2\n"
        " v 5 20 2\n"
        "mesh far World\n"
        " v 100 100 100\n");
    ASSERT_EQ(h.model().cameras.size(), 1u);
    // 10 x 20 x 4: 29.174375 in front of the face at z 2; radius 11.357817
    // around the centre 31.174375 away.
    expectDefaultCamera(h.model(), {0.0f, 10.0f, 0.0f, 31.174375, 8.458741, 53.890008});
}

// A character 0.2 units tall got a camera 0.3 units away behind a near
// plane at 1 and showed nothing; one 2000 units tall had its depth cut.
TEST(DefaultCamera, TinyAndHugeCharactersGetTheSameCameraToScale) {
    struct Case {
        const char* box;
        ExpectedCamera camera;
    };
    // The previous test's 10 x 20 x 4 box scaled by 1/100 and by 100, with every expected distance
    // scaled the same. The deep box has its front face at z 20, so the camera sits at 20 +
    // 1.458719 x 2 = 22.917437. Its D is sqrt(4 + 4 + 1600) = 40.0999, so d - D is negative and
    // near is 22.917437 / 20 = 1.145872.
    const Case cases[] = {
        {" v -0.05 0 -0.02\n v 0.05 0.2 0.02\n",
         {0.0f, 0.1f, 0.0f, 0.31174375, 0.08458741, 0.53890008}},
        {" v -500 0 -200\n v 500 2000 200\n",
         {0.0f, 1000.0f, 0.0f, 3117.4375, 845.8741, 5389.0008}},
        // Deep and narrow: the near plane keeps 1/20 of the centre's distance.
        {" v -1 0 -20\n v 1 2 20\n", {0.0f, 1.0f, 0.0f, 22.917437, 1.145872, 63.017313}},
    };
    // SCOPED_TRACE labels each failure with the box text, and a fresh harness per case keeps one
    // case's model out of the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        LoadHarness h;
        h.load(std::string("mesh BBX World\n") + c.box);
        expectDefaultCamera(h.model(), c.camera);
    }
}

// Without a "BBX" mesh the box spans every vertex at its file position, before re-centring moves
// "high" to x -2. Here d is 18.587187 - 2 = 16.587187, so near is 16.587187 - sqrt(120) =
// 5.632736, which shows the planes are measured from the box's centre.
TEST(DefaultCamera, WithoutABoxFramesEveryVertexWhereTheFilePutIt) {
    LoadHarness h;
    h.load(
        "mesh low World\n"
        " v -1 0 0\n"
        " v 1 2 0\n"
        "mesh high World\n"
        " v 0 10 4\n"
        " translateX: 1 1 2 0 0 0 0\n");
    // The file's coordinates, not the re-centred ones (x -2 for "high"):
    // 2 x 10 x 4 around (0, 5, 2), the camera 14.587187 in front of z 4.
    expectDefaultCamera(h.model(), {0.0f, 5.0f, 2.0f, 18.587187, 5.632736, 27.541639});
    EXPECT_TRUE(h.model().boundingBox.empty) << "the model's box stays the \"BBX\" box";
}

TEST(DefaultCamera, FlatAndEmptyModelsStillGetADistance) {
    // 6 x 0 x 2 is given a height of 6.
    LoadHarness flat;
    // The 6 x 0 x 2 box, with its height taken as 6, also uses that height in the diagonal:
    // sqrt(36 + 36 + 4) = 8.717798, so near is 9.752312 - 8.717798, about 1.034515.
    flat.load("mesh floor World\n v -3 0 -1\n v 3 0 1\n");
    expectDefaultCamera(flat.model(), {0.0f, 0.0f, 0.0f, 9.752312, 1.034515, 18.470110});

    // Nothing to frame: the cube from -1 to 1.
    LoadHarness empty;
    // A joint adds no vertices, so the -1 to 1 cube is framed: 1 + 1.458719 x 2 = 3.917437, with D
    // = sqrt(12).
    empty.load("joint root\n");
    expectDefaultCamera(empty.model(), {0.0f, 0.0f, 0.0f, 3.917437, 0.453336, 7.381539});
}

// The "playsound" file fills slot 0 and each "anim" line's file fills the slot its action records.
// A slot whose name is empty or whose file is missing stays null, so the output device creates two
// buffers.
TEST(LoadFinalisation, LoadsTheSoundListIntoTheSlots) {
    const ScratchFiles files;
    const std::string hello = files.write("hello.wav", testing::tinyWave(100));
    const std::string wave = files.write("wave.wav", testing::tinyWave(200));
    LoadHarness h;
    testing::RecordingAudioOutput output;
    h.viewer.sounds.device = &output;
    h.load("playsound: " + hello +
           "\n"
           "animation-set\n"
           " anim a 1 2 0 p anim3 x " +
           wave +
           "\n"
           " anim b 1 2 0 p anim4\n"
           " anim c 1 2 0 p anim5 x " +
           files.path("missing.wav") + "\n");
    EXPECT_EQ(output.created, 2);
    EXPECT_EQ(testing::slotSamples(h.viewer.sounds.buffers[0]).size(), 8u);
    // The value passed to tinyWave comes back as the first sample, which tells the two loaded
    // slots apart.
    EXPECT_EQ(testing::slotSamples(h.viewer.sounds.buffers[1]).at(0), 200);
    EXPECT_EQ(h.viewer.sounds.buffers[2], nullptr) << "an empty name loads nothing";
    EXPECT_EQ(h.viewer.sounds.buffers[3], nullptr);
    // Action 5, from "anim5", refers to slot 3, the one left null by the missing file.
    EXPECT_EQ(h.viewer.animation.actions[5].soundSlot, 3);
}

// The tables are read in the order given once the sounds are loaded, and the absent one is skipped
// without a message box. The "- 7" greeting from the later table replaces the first one's, and the
// "3" line attaches to the action that "anim3" defined.
TEST(LoadFinalisation, ReadsTheMessageTablesInOrderAfterTheSounds) {
    const ScratchFiles files;
    const std::string own = files.write("data.glj.txt", "- 5 * own\n3 1 * attached\n");
    const std::string shared = files.write("message.txt", "- 7 * shared\n");
    LoadHarness h;
    h.load(
        "animation-set\n"
        " anim wave 1 30 0 persp anim3 x w.wav\n",
        DataFileMode::Plain, {own, files.path("absent.txt"), shared});
    EXPECT_EQ(h.viewer.pending, "shared\n") << "the later table wins";
    EXPECT_EQ(h.viewer.pendingSeconds, 7);
    ASSERT_EQ(h.viewer.animation.actions[3].messages.size(), 1u);
    EXPECT_EQ(h.viewer.animation.actions[3].messages[0].text, "attached\n");
    EXPECT_TRUE(h.messageBox.shown.empty());
}

}  // namespace
}  // namespace plimbo
