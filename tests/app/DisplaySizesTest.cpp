/*
 * Tests the display size helpers. buildDisplaySizes lists scaled copies of a base size that fit
 * the screen, followed by one entry fitted to the screen with scale 0. windowSizeFor picks a
 * window size from a factor in tenths, and fitToScreen scales a size to the largest that fits
 * while keeping its proportions.
 */
#include "app/DisplaySizes.h"

#include <gtest/gtest.h>

namespace plimbo {
namespace {

std::vector<std::string> labels(const std::vector<DisplaySize>& sizes) {
    std::vector<std::string> result;
    for (const auto& size : sizes) {
        result.push_back(size.label);
    }
    return result;
}

TEST(DisplaySizes, ScalesThatFitTheScreenThenTheFitEntry) {
    // On a 768-pixel-high screen the 2x size 480×640 still fits. The fit entry scales 320 to 768,
    // a factor of 2.4, which gives 576×768.
    EXPECT_EQ(labels(buildDisplaySizes({240, 320}, {1024, 768})),
              (std::vector<std::string>{"0.5倍(120×160)", "1倍(240×320)", "1.5倍(360×480)",
                                        "2倍(480×640)", "画面いっぱい(576×768)"}));
    // On a 600-pixel-high screen 640 no longer fits, so the list stops at 1.5x, and the fit factor
    // 600/320 = 1.875 gives 450×600.
    EXPECT_EQ(labels(buildDisplaySizes({240, 320}, {800, 600})),
              (std::vector<std::string>{"0.5倍(120×160)", "1倍(240×320)", "1.5倍(360×480)",
                                        "画面いっぱい(450×600)"}));
    const auto sizes = buildDisplaySizes({240, 320}, {1024, 768});
    EXPECT_EQ(sizes.front().scale, 0.5f);
    EXPECT_EQ(sizes.back().scale, 0.0f);
}

TEST(DisplaySizes, ABaseLargerThanTheScreenLeavesOnlyTheFitEntry) {
    // Even 0.5x (2000×1500) exceeds 1024×768, so no scaled entry remains.
    const auto sizes = buildDisplaySizes({4000, 3000}, {1024, 768});
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].label, "画面いっぱい(1024×768)");
}

TEST(DisplaySizes, WindowSizeFromTheSizeFactor) {
    // A factor of 10 means 1x and 15 means 1.5x, while 0 selects the fit size.
    EXPECT_EQ(windowSizeFor(10, {240, 320}, {1024, 768}), (PixelSize{240, 320}));
    EXPECT_EQ(windowSizeFor(15, {240, 320}, {1024, 768}), (PixelSize{360, 480}));
    EXPECT_EQ(windowSizeFor(0, {240, 320}, {1024, 768}), (PixelSize{576, 768}));
    // 320×240 scales by 3.2 to fill 1024×768 exactly. For 400×100 the width binds: 1024/400 =
    // 2.56, which gives a height of 256.
    EXPECT_EQ(fitToScreen({320, 240}, {1024, 768}), (PixelSize{1024, 768}));
    EXPECT_EQ(fitToScreen({400, 100}, {1024, 768}), (PixelSize{1024, 256}));
}

}  // namespace
}  // namespace plimbo
