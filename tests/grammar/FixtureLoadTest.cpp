// The fixture character, plain and scrambled, loaded end to end through the
// load entry: every section of the format, its sounds and message tables.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "TinySound.h"
#include "data/DataFileReader.h"
#include "data/DataFileScrambler.h"
#include "grammar/CharacterLoad.h"
#include "support/FakePlatform.h"
#include "support/ReadFile.h"
#include "support/TestViewer.h"

namespace plimbo {
namespace {

namespace fs = std::filesystem;

using plimbo::testing::readFile;

// PLIMBO_SOURCE_DIR must be defined at build time, since the fixtures are located relative to the
// source tree.
const fs::path kFixtures = fs::path(PLIMBO_SOURCE_DIR) / "tests" / "fixtures";

// The fixture's files in a scratch directory that is the working directory
// while the test runs, as the viewer's directory is for the original's
// relative sound and message-table names.
class FixtureLoad : public ::testing::Test {
  protected:
    // The directory name joins the process id and the test name, so separate tests and runs never
    // share a scratch directory. The working directory changes before the copies, so every
    // relative name below is created inside that directory.
    void SetUp() override {
        directory_ = fs::path(::testing::TempDir()) /
                     ("fixture-" + std::to_string(::getpid()) + "-" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(directory_ / "data");
        // The previous working directory is saved so that TearDown can return to it.
        previous_ = fs::current_path();
        fs::current_path(directory_);
        fs::copy_file(kFixtures / "character.txt", "character.txt");
        fs::copy_file(kFixtures / "character.glj", "character.glj");
        // Each wave file carries a different sample value (1, 2 or 3), so a test can tell which
        // file ended up in which sound slot.
        write("hello.wav", testing::tinyWave(1));
        write("wave.wav", testing::tinyWave(2));
        write("nod.wav", testing::tinyWave(3));
        // The escaped \n in "Hi!\nI wave." becomes a line break in the message text. The "7 3 9"
        // line gives action 7 a message at hour 9.
        const std::string own = "# the character's own table\n0 4 * Hi!\\nI wave.\n7 3 9 nine\n";
        // Both the plain and the scrambled character look up a message table named after the data
        // file with .txt appended, so both tables get the same content.
        write("character.txt.txt", own);
        write("character.glj.txt", own);
        // The "- 6" line becomes the viewer's pending text. The "12 1" line names action 12, which
        // the fixture lacks, so it shows one message box that mentions id=12.
        write("data/message.txt", "- 6 * Welcome back\n12 1 * nobody\n");
    }
    // The working directory is restored first, so the scratch directory is no longer current when
    // it is removed.
    void TearDown() override {
        fs::current_path(previous_);
        fs::remove_all(directory_);
    }
    static void write(const std::string& name, const std::string& bytes) {
        std::ofstream(name, std::ios::binary) << bytes;
    }

    // The fake audio device and window are attached before every load. Each call uses a fresh
    // reader and returns loadCharacterData's success flag.
    bool load(const std::string& path) {
        viewer.sounds.device = &output;
        viewer.window = &window;
        DataFileReader reader;
        return loadCharacterData(reader, path, viewer, box);
    }

    testing::TestViewer viewer;
    testing::TestWindow window;
    testing::RecordingAudioOutput output;
    testing::FakeMessageBox box;

  private:
    fs::path directory_;
    fs::path previous_;
};

// A digest of what a load built, for comparing two loads.
std::string describe(const testing::TestViewer& viewer) {
    std::ostringstream out;
    const CharacterModel& model = viewer.model;
    for (const auto& mesh : model.meshes) {
        out << "mesh " << mesh->name << ' ' << mesh->parentIndex << ' ' << mesh->vertices.size()
            << ' ' << mesh->faces.size() << ' ' << mesh->textureIndex << ' ' << mesh->shown;
        for (const VERTEX& vertex : mesh->vertices) {
            out << ' ' << vertex.restPosition.x << ',' << vertex.restPosition.y << ','
                << vertex.restPosition.z << '/' << vertex.weights.size();
        }
        out << '\n';
    }
    for (const auto& joint : model.joints) {
        out << "joint " << joint->name << ' ' << joint->parentIndex << ' '
            << joint->currentRotate[0] << '\n';
    }
    for (const auto& camera : model.cameras) {
        out << "camera " << camera->name << ' ' << camera->verticalFieldOfView << '\n';
    }
    for (const auto& light : model.lights) {
        out << "light " << light->name << ' ' << light->kind << ' ' << light->color[0] << '\n';
    }
    for (const auto& action : viewer.animation.actions) {
        // Slots with a negative number are skipped, so only actions the file defined appear in the
        // digest.
        if (action.number >= 0) {
            out << "action " << action.number << ' ' << action.name << ' ' << action.soundSlot
                << ' ' << action.messages.size() << '\n';
        }
    }
    out << "active " << model.activeCamera << " textures " << model.textures.size() << " names "
        << model.textureNames.size() << " pending " << viewer.pending;
    return out.str();
}

TEST_F(FixtureLoad, PlainFileBuildsEverySection) {
    ASSERT_TRUE(load("character.txt"));
    const CharacterModel& model = viewer.model;

    // Global keys.
    EXPECT_EQ(viewer.view.startFrame, 1);
    EXPECT_EQ(viewer.view.endFrame, 60);
    EXPECT_EQ(viewer.geometry.windowWidth, 200);
    EXPECT_EQ(viewer.geometry.windowHeight, 300);
    EXPECT_TRUE(viewer.view.playing);
    EXPECT_FALSE(viewer.settingsBlock.topMost);
    EXPECT_FALSE(viewer.view.fullscreen);
    EXPECT_EQ(viewer.animation.randomMax, 3);
    EXPECT_EQ(viewer.animation.messageMax, 90);
    EXPECT_EQ(viewer.feed, "http://example.com/feed.xml");

    // Meshes and materials.
    ASSERT_EQ(model.meshes.size(), 6u);
    const MESH& body = *model.meshes[1];
    EXPECT_TRUE(model.meshes[0]->isBoundingBox);
    EXPECT_EQ(body.vertices[1].restPosition, (Vector4{2 - 10, 0, 0, 1})) << "re-centred";
    EXPECT_EQ(body.vertexColors.size(), 4u);
    EXPECT_EQ(body.color, (FloatColor{1.0f, 1.0f, 1.0f, 1.0f})) << "textured";
    EXPECT_DOUBLE_EQ(body.alpha->keyValues[0], 0.75);
    EXPECT_EQ(body.colorRed->bakedValues.size(), 61u);
    EXPECT_EQ(body.rotateY->keyValues[0], 90.0);
    EXPECT_EQ(body.textureFilter, 0);
    EXPECT_EQ(model.meshes[2]->parentIndex, 1);
    EXPECT_EQ(model.meshes[4]->textureIndex, 2) << "a repeated file name gets its own entry";
    EXPECT_EQ(model.textureNames, (std::vector<std::string>{"body.tga", "face", "body.tga"}));
    EXPECT_FALSE(model.meshes[5]->shown);
    EXPECT_EQ(model.meshes[5]->pickingName, "head");

    // Embedded texture, skin, blend shape.
    ASSERT_EQ(model.textures.size(), 1u);
    EXPECT_EQ(model.textures[0]->pixels,
              (std::vector<std::uint32_t>{4278190335u, 4278255360u, 4294901760u, 4294967295u}));
    ASSERT_EQ(body.vertices[3].weights.size(), 2u);
    EXPECT_EQ(body.vertices[3].weights[1].weight, 0.75);
    // Normals receive the same number of joint weights as the vertices they belong to.
    EXPECT_EQ(body.normals[1].weights.size(), 2u) << "normals skinned like their vertices";
    const MESH& head = *model.meshes[2];
    EXPECT_EQ(head.vertices[0].weights.at(0).jointIndex, 1);
    EXPECT_EQ(head.blendTargets, (std::vector<std::int32_t>{3}));
    EXPECT_EQ(head.envelope->bakedValues.size(), 61u);

    // Joints, cameras, lights.
    ASSERT_EQ(model.joints.size(), 2u);
    const JOINT& neck = *model.joints[1];
    EXPECT_EQ(neck.parentIndex, 0);
    EXPECT_EQ(neck.limitRotateMax[1], 90.0);
    EXPECT_NEAR(neck.currentRotate[0], 28.6479, 1e-4);
    EXPECT_EQ(model.joints[0]->rotateY->bakedValues.size(), 61u);
    ASSERT_EQ(model.cameras.size(), 2u);
    EXPECT_EQ(model.activeCamera, 0) << "the file's persp";
    EXPECT_EQ(model.cameras[0]->verticalFieldOfView, 40.0);
    ASSERT_EQ(model.lights.size(), 2u);
    EXPECT_EQ(model.lights[0]->color, (FloatColor{2.0f, 1.0f, 0.5f, 0.0f}));
    EXPECT_EQ(model.lights[1]->kind, LIGHT::kAmbient);

    // Actions, sounds, messages.
    const ActionRecord& wave = viewer.animation.actions[0];
    EXPECT_EQ(wave.name, "wave");
    EXPECT_EQ(wave.soundSlot, 1);
    const ActionRecord& nod = viewer.animation.actions[7];
    EXPECT_EQ(nod.cameraName, "closeup");
    EXPECT_TRUE(nod.flag);
    EXPECT_EQ(nod.soundSlot, 2);
    // Three sound buffers are created, one per wave file. Slot 2 holds nod.wav, whose first sample
    // is 3.
    EXPECT_EQ(output.created, 3);
    EXPECT_EQ(testing::slotSamples(viewer.sounds.buffers[2]).at(0), 3);
    ASSERT_EQ(wave.messages.size(), 1u);
    EXPECT_EQ(wave.messages[0].text, "Hi! \nI wave.\n");
    EXPECT_EQ(nod.messages.at(0).hour, 9);
    // data/message.txt is read after the character's own table, and its "- 6" line sets the
    // pending text.
    EXPECT_EQ(viewer.pending, "Welcome back\n") << "data/message.txt is read after the own table";
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text, "メッセージを設定するアクションがありません: id=12");

    // Equipment.
    ASSERT_NE(model.equipmentRoot, nullptr);
    EXPECT_EQ(model.equipmentRoot->name, "outfit");
    EXPECT_EQ(model.equipmentRoot->countItems(), 3u);

    EXPECT_EQ(window.titles.back(), "Plimbo ぷりんぼ");
    EXPECT_FALSE(viewer.loading);
}

// The scrambled file and the plain file must produce identical digests. Each is loaded into its
// own viewer, so the two loads never mix.
TEST_F(FixtureLoad, ScrambledTwinLoadsTheSameCharacter) {
    ASSERT_TRUE(load("character.glj"));
    const std::string scrambled = describe(viewer);

    testing::TestViewer plainViewer;
    testing::FakeMessageBox plainBox;
    DataFileReader reader;
    ASSERT_TRUE(loadCharacterData(reader, "character.txt", plainViewer, plainBox));
    EXPECT_EQ(scrambled, describe(plainViewer));
    EXPECT_EQ(viewer.model.meshes.size(), 6u);
}

// Decoding the committed .glj with Scrambled mode must give back the plain fixture byte for byte.
TEST(Fixture, TheCommittedTwinIsTheScrambledText) {
    const ScrambleOutcome text =
        unscrambleDataFile(readFile(kFixtures / "character.glj"), DataFileMode::Scrambled);
    ASSERT_TRUE(text.ok) << text.error;
    EXPECT_EQ(text.bytes, readFile(kFixtures / "character.txt"))
        << "re-make it: plimbo-glj encode character.txt character.glj";
}

// A failed load returns false, clears loading and adds no meshes. Successful loads then append to
// the model: 12 meshes, 4 cameras and 40 vertices from two 20-vertex loads. activeCamera stays at
// the first load's persp, and mesh 7 equals mesh 1, so re-centring is not applied again to
// existing meshes.
TEST_F(FixtureLoad, AMissingFileFailsAndASecondLoadAddsToTheModel) {
    EXPECT_FALSE(load("absent.glj"));
    EXPECT_FALSE(viewer.loading);
    EXPECT_TRUE(viewer.model.meshes.empty());
    ASSERT_TRUE(load("character.txt"));
    ASSERT_TRUE(load("character.glj"));
    EXPECT_EQ(viewer.model.meshes.size(), 12u);
    EXPECT_EQ(viewer.model.cameras.size(), 4u);
    EXPECT_EQ(viewer.model.activeCamera, 0) << "the first persp";
    EXPECT_EQ(viewer.model.totalVertexCount, 2 * 20);
    EXPECT_EQ(viewer.model.meshes[1]->vertices[1].restPosition,
              viewer.model.meshes[7]->vertices[1].restPosition)
        << "the first load's meshes are not re-centred again";
}

}  // namespace
}  // namespace plimbo
