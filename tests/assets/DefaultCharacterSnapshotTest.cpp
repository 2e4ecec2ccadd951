// A smoke test of the default character in the real renderer: the headless
// snapshot of frame 1 (Mesa's llvmpipe, no display) shows a character in the
// middle of a clear window, at the window size of its data file.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "data/CharacterLoad.h"
#include "data/DataFileReader.h"
#include "render/SceneViewer.h"
#include "render/Snapshot.h"
#include "support/FakePlatform.h"

namespace plimbo {
namespace {

namespace fs = std::filesystem;

const fs::path kFolder = fs::path(PLIMBO_SOURCE_DIR) / "assets" / "default";

// Straight-alpha RGBA rows, top row first.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<png_byte> pixels;
    int alpha(int x, int y) const {
        return pixels[(static_cast<std::size_t>(y) * width + x) * 4 + 3];
    }
};

std::optional<RgbaImage> readPng(const fs::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGBA;
    RgbaImage result;
    result.width = static_cast<int>(image.width);
    result.height = static_cast<int>(image.height);
    result.pixels.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, result.pixels.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return std::nullopt;
    }
    return result;
}

bool loadDefaultCharacter(const std::string& path, SceneState& scene, std::string& error) {
    test::SceneViewer viewer(scene);
    testing::FakeMessageBox messageBox;
    DataFileReader reader;
    if (!loadCharacterData(reader, path, viewer, messageBox)) {
        error = "the data-file load failed";
        return false;
    }
    if (!messageBox.shown.empty()) {
        error = "the load showed a message box: " + messageBox.shown.front().text;
        return false;
    }
    return true;
}

// Runs in the character's folder, where its textures are, as the program does.
class DefaultCharacterSnapshot : public ::testing::Test {
  protected:
    void SetUp() override {
        output_ = fs::path(::testing::TempDir()) /
                  ("default-character-" + std::to_string(::getpid()) + ".png");
        previous_ = fs::current_path();
        fs::current_path(kFolder);
    }
    void TearDown() override {
        fs::current_path(previous_);
        fs::remove(output_);
    }

    fs::path output_;
    fs::path previous_;
};

TEST_F(DefaultCharacterSnapshot, FrameOneShowsTheCharacterInAClearWindow) {
    SnapshotOptions options;
    options.outputPath = output_.string();
    options.dataFilePath = "data.glj";
    options.frame = 1;
    options.width = 240;
    options.height = 320;
    options.samples = 1;
    SceneState scene;
    std::FILE* diagnostics = std::tmpfile();
    const SnapshotResult result = takeSnapshot(options, scene, loadDefaultCharacter, diagnostics);
    // Textures that could not be found are reported there.
    std::fseek(diagnostics, 0, SEEK_END);
    const long reported = std::ftell(diagnostics);
    std::fclose(diagnostics);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(reported, 0) << "the snapshot reported missing textures or other trouble";

    const std::optional<RgbaImage> image = readPng(output_);
    ASSERT_TRUE(image.has_value());
    ASSERT_EQ(image->width, 240);
    ASSERT_EQ(image->height, 320);
    for (const auto& [x, y] : {std::pair{0, 0}, {239, 0}, {0, 319}, {239, 319}}) {
        EXPECT_EQ(image->alpha(x, y), 0) << "corner " << x << "," << y;
    }
    // The body covers the middle of the window, opaque.
    EXPECT_EQ(image->alpha(120, 180), 255);
    int covered = 0;
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            covered += image->alpha(x, y) > 0 ? 1 : 0;
        }
    }
    // About a third of the window: not a speck, not a filled window.
    const int area = image->width * image->height;
    EXPECT_GT(covered, area / 6);
    EXPECT_LT(covered, area * 2 / 3);
}

}  // namespace
}  // namespace plimbo
