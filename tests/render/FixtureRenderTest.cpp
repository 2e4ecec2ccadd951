// The fixture character of tests/fixtures, loaded by the data-file grammar
// and drawn at chosen frames, against golden images.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ImageCompare.h"
#include "SceneViewer.h"
#include "data/DataFileReader.h"
#include "grammar/CharacterLoad.h"
#include "render/Snapshot.h"
#include "support/FakePlatform.h"

namespace plimbo {
namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(PLIMBO_SOURCE_DIR) / "tests" / "fixtures";

// The program's data-file load into the scene being rendered.
bool loadWithGrammar(const std::string& path, SceneState& scene, std::string& error) {
    test::SceneViewer viewer(scene);
    plimbo::testing::FakeMessageBox messageBox;
    DataFileReader reader;
    if (!loadCharacterData(reader, path, viewer, messageBox)) {
        error = "the data-file load failed";
        return false;
    }
    return true;
}

// The goldens view the fixture through the default perspective from a fixed
// place, so that they do not depend on the file's cameras.
bool loadFacingTheFront(const std::string& path, SceneState& scene, std::string& error) {
    if (!loadWithGrammar(path, scene, error)) {
        return false;
    }
    scene.model.activeCamera = -1;
    scene.viewTranslation = {-1.0f, -2.5f, -9.0f};
    return true;
}

// The fixture's directory is the working directory while a test runs, as
// the character's own directory is for the program.
class FixtureRender : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!fs::exists(kFixtures / "character.txt")) {
            GTEST_SKIP() << "no fixture character";
        }
        directory_ =
            fs::path(::testing::TempDir()) / ("render-fixture-" + std::to_string(::getpid()));
        fs::create_directories(directory_);
        previous_ = fs::current_path();
        fs::current_path(directory_);
        fs::copy_file(kFixtures / "character.txt", "character.txt",
                      fs::copy_options::overwrite_existing);
    }
    void TearDown() override {
        if (!previous_.empty()) {
            fs::current_path(previous_);
            fs::remove_all(directory_);
        }
    }

    std::optional<test::Image> snapshot(std::int32_t frame, std::int32_t samples = 1,
                                        const CharacterLoader& load = loadFacingTheFront,
                                        const std::string& dataFile = "character.txt") {
        SnapshotOptions options;
        options.outputPath = (directory_ / "shot.png").string();
        options.dataFilePath = dataFile;
        options.frame = frame;
        options.width = 100;
        options.height = 150;
        options.samples = samples;
        SceneState scene;
        std::FILE* sink = std::tmpfile();
        const SnapshotResult result = takeSnapshot(options, scene, load, sink);
        std::fclose(sink);
        EXPECT_TRUE(result.ok) << result.message;
        return test::readPngFile(options.outputPath);
    }

  private:
    fs::path directory_;
    fs::path previous_;
};

TEST_F(FixtureRender, MatchesItsGoldensAtTheChosenFrames) {
    for (const std::int32_t frame : {1, 30, 60}) {
        const std::optional<test::Image> image = snapshot(frame);
        ASSERT_TRUE(image.has_value()) << "frame " << frame;
        EXPECT_TRUE(test::matchesGolden("fixture-frame" + std::to_string(frame), *image));
    }
}

// Regression: the camera made for a file without one stood behind the model,
// looking away from it, and the window stayed empty.
TEST_F(FixtureRender, TheFilesCameraAndTheDefaultCameraBothSeeTheCharacter) {
    std::ofstream("nocamera.txt") << "time: 1 10\n"
                                     "mesh box World\n"
                                     " color 1 0 0\n"
                                     " v -0.2 -1 0\n v 0.2 -1 0\n v 0.2 1 0\n v -0.2 1 0\n"
                                     " f 1 2 3 4\n";
    for (const std::string file : {"character.txt", "nocamera.txt"}) {
        const std::optional<test::Image> image = snapshot(1, 1, loadWithGrammar, file);
        ASSERT_TRUE(image.has_value()) << file;
        EXPECT_GT(image->at(image->width / 2, image->height / 2).a, 0) << file;
        EXPECT_EQ(image->at(0, 0).a, 0) << file;
    }
}

}  // namespace
}  // namespace plimbo
