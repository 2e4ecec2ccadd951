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

#include "data/DataFileReader.h"
#include "grammar/CharacterLoad.h"
#include "render/HeadTrackerIF.h"
#include "render/LoadInScene.h"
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
    int alpha(int x, int y) const { return channel(x, y, 3); }
    int channel(int x, int y, int c) const {
        return pixels[(static_cast<std::size_t>(y) * width + x) * 4 + c];
    }
    // The mean column of the covered pixels below the first `skipRows` rows.
    double coveredCentreX(int skipRows) const {
        double sum = 0.0;
        long count = 0;
        for (int y = skipRows; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (alpha(x, y) > 0) {
                    sum += x;
                    ++count;
                }
            }
        }
        return count > 0 ? sum / static_cast<double>(count) : -1.0;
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

// The rows of the head tracker's overlay (768 / 10 and a margin).
constexpr int kOverlayRows = 80;

// A head that stays where it was put, with the camera's dots beside it.
class FixedHead final : public HeadTrackerIF {
  public:
    FixedHead(float x, float y, float z) : x_(x), y_(y), z_(z) {}
    bool connected() const override { return true; }
    bool poll() override { return true; }
    bool headPosition(float& x, float& y, float& z) const override {
        x = x_;
        y = y_;
        z = z_;
        return true;
    }
    bool dotAt(std::size_t index, Dot& dot) const override {
        // Two LEDs as the remote sees them: (400, 380) and (620, 380).
        dot = index < 2 ? Dot{400 + 220 * static_cast<int>(index), 380, 2, true} : Dot{};
        return dot.found;
    }

  private:
    float x_, y_, z_;
};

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
    const SnapshotResult result = takeSnapshot(options, scene, test::loadInScene, diagnostics);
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

// The window is a pane the user looks through: with the head to the right,
// what stands in front of the screen's plane (the character's front, its
// feet, the front of the plate) moves to the left of where the centred head
// sees it, and the character's right flank comes into view.
TEST_F(DefaultCharacterSnapshot, HeadModeLooksFromTheHeadAndShowsTheDots) {
    auto snapshot = [&](HeadTrackerIF* head) -> std::optional<RgbaImage> {
        SnapshotOptions options;
        options.outputPath = output_.string();
        options.frame = 1;
        options.headTracker = head;
        SceneState scene;
        const SnapshotResult result = takeSnapshot(options, scene, test::loadInScene);
        EXPECT_TRUE(result.ok) << result.message;
        return result.ok ? readPng(output_) : std::nullopt;
    };
    FixedHead centred(0.0f, 0.0f, 2.0f);
    FixedHead right(1.0f, 0.0f, 2.0f);
    const std::optional<RgbaImage> centre = snapshot(&centred);
    const std::optional<RgbaImage> moved = snapshot(&right);
    ASSERT_TRUE(centre && moved);
    for (const RgbaImage* image : {&*centre, &*moved}) {
        // The camera's picture in the top left corner at a tenth of its
        // 1024 x 768 size, the two dots green on black.
        EXPECT_EQ(image->alpha(5, 5), 255);
        EXPECT_EQ(image->channel(5, 5, 1), 0);
        for (const int x : {40, 62}) {
            EXPECT_EQ(image->channel(x, 38, 0), 0) << "dot at " << x;
            EXPECT_EQ(image->channel(x, 38, 1), 255) << "dot at " << x;
        }
    }
    const double centreX = centre->coveredCentreX(kOverlayRows);
    const double movedX = moved->coveredCentreX(kOverlayRows);
    EXPECT_NEAR(centreX, 119.5, 3.0) << "the centred head sees the character in the middle";
    EXPECT_LT(movedX, centreX - 3.0) << "a head to the right sees the front moved to the left";
}

}  // namespace
}  // namespace plimbo
