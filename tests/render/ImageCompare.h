// Image checks for the rendering tests: frames as straight-alpha RGBA rows
// top-down (the PNG layout), pixel access in window coordinates, PNG
// reading, and comparison against golden images under tests/render/golden
// with a tolerance. PLIMBO_UPDATE_GOLDENS=1 in the environment rewrites the
// goldens from the current output instead of comparing.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plimbo::test {

struct Rgba {
    int r = 0;
    int g = 0;
    int b = 0;
    int a = 0;
};

struct Image {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> rgba;  // straight alpha, top row first

    // Column x, row y from the top.
    Rgba at(std::int32_t x, std::int32_t y) const;
};

// A frame as the renderer hands it over (premultiplied BGRA, bottom row
// first) in the PNG layout.
Image fromPresentedFrame(const std::uint8_t* bgraBottomUp, std::int32_t width, std::int32_t height);

std::optional<Image> readPngFile(const std::string& path);

// How far two images are apart, compared premultiplied so that the colour
// of nearly transparent pixels does not count.
struct ImageDifference {
    bool sameSize = false;
    std::int64_t pixelsOver = 0;  // pixels with a channel off by more than the tolerance
    int largest = 0;              // largest channel difference
};
ImageDifference compareImages(const Image& actual, const Image& expected, int channelTolerance);

// Whether PLIMBO_UPDATE_GOLDENS asks for the goldens to be rewritten.
bool updatingGoldens();

// Golden comparison: at most `maxPixelsOver` pixels may differ by more than
// `channelTolerance` in a channel. On a mismatch, and only then, the actual
// image is written next to the test binary as actualImagePath(name).
struct GoldenTolerance {
    int channelTolerance = 4;
    std::int64_t maxPixelsOver = 8;
};
::testing::AssertionResult matchesGolden(const std::string& name, const Image& actual,
                                         GoldenTolerance tolerance = {});
// The same comparison writing nothing: for images that are meant to differ.
::testing::AssertionResult comparesWithGolden(const std::string& name, const Image& actual,
                                              GoldenTolerance tolerance = {});
std::string actualImagePath(const std::string& name);

}  // namespace plimbo::test
