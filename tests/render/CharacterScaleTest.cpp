// Characters of any size without a camera of their own, drawn by the real
// driver: the camera the load makes for them frames a figure 0.2 units tall
// and one 2000 units tall as it frames one 40 units tall.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "ImageCompare.h"
#include "LoadInScene.h"
#include "SceneViewer.h"
#include "TempDir.h"
#include "data/DataFileReader.h"
#include "grammar/CharacterLoad.h"
#include "render/Snapshot.h"
#include "support/FakePlatform.h"

namespace plimbo {
namespace {

// A plain data file of a figure `height` units tall, half as wide and 0.4
// times as deep: its upper half a panel at the front of its box, its lower
// half one at the back, so a view that cuts away the front or the back of
// the box loses half of the figure.
std::string figureOfHeight(double height) {
    const double halfWidth = height / 4.0;
    const double halfDepth = height * 0.2;
    std::ostringstream text;
    text.precision(9);
    text << "time: 1 10\nwindowsize: 120 160\n";
    const struct {
        const char* name;
        double bottom, top, z;
    } panels[] = {{"front", height / 2.0, height, halfDepth},
                  {"back", 0.0, height / 2.0, -halfDepth}};
    for (const auto& panel : panels) {
        text << "mesh " << panel.name << " World\n  doubleSided: 1\n  color 0.8 0.6 0.4\n";
        for (const auto& [x, y] : {std::pair{-halfWidth, panel.bottom},
                                   {halfWidth, panel.bottom},
                                   {halfWidth, panel.top},
                                   {-halfWidth, panel.top}}) {
            text << "  v " << x << ' ' << y << ' ' << panel.z << '\n';
        }
        text << "  vn 0 0 1\n  f 1//1 2//1 3//1\n  f 1//1 3//1 4//1\n";
    }
    return text.str();
}

// The share of the window's pixels the figure covers.
std::optional<double> coveredShare(double height, const test::TempDir& directory) {
    const std::string name = "figure-" + std::to_string(height);
    std::ofstream(directory.file(name + ".txt")) << figureOfHeight(height);
    SnapshotOptions options;
    options.outputPath = directory.file(name + ".png");
    options.dataFilePath = directory.file(name + ".txt");
    options.width = 120;
    options.height = 160;
    options.samples = 1;
    SceneState scene;
    const SnapshotResult result = takeSnapshot(options, scene, test::loadInScene);
    EXPECT_TRUE(result.ok) << result.message;
    const std::optional<test::Image> image = test::readPngFile(options.outputPath);
    if (!result.ok || !image) {
        return std::nullopt;
    }
    long covered = 0;
    for (std::int32_t y = 0; y < image->height; ++y) {
        for (std::int32_t x = 0; x < image->width; ++x) {
            covered += image->at(x, y).a > 0 ? 1 : 0;
        }
    }
    return static_cast<double>(covered) / (image->width * image->height);
}

// A 0.2-unit figure lay behind the camera's near plane at 1 and the window
// stayed empty; a 2000-unit one lost its front and back to the 600 units
// the camera saw.
TEST(CharacterScale, TinyAndHugeFiguresFillTheWindowAsAnOrdinaryOneDoes) {
    test::TempDir directory;
    const std::optional<double> ordinary = coveredShare(40.0, directory);
    ASSERT_TRUE(ordinary.has_value());
    // Like the default character: a figure, neither a speck nor the whole window.
    EXPECT_GT(*ordinary, 1.0 / 6.0);
    EXPECT_LT(*ordinary, 2.0 / 3.0);
    for (const double height : {0.2, 2000.0}) {
        SCOPED_TRACE(height);
        const std::optional<double> share = coveredShare(height, directory);
        ASSERT_TRUE(share.has_value());
        EXPECT_NEAR(*share, *ordinary, 0.02);
    }
}

}  // namespace
}  // namespace plimbo
