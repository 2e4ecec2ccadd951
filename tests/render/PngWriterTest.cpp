/*
 * Tests writePng together with toStraightTopDownRgba. PNGs are read back through libpng's
 * simplified API to check an exact round trip. Other checks: failure messages carry the path and
 * the cause, a full device gives a write error, and the conversion un-premultiplies, flips rows,
 * reorders BGRA and returns nothing when the sizes do not match.
 */
#include "render/PngWriter.h"

#include <png.h>
#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TempDir.h"
#include "render/StraightAlpha.h"

namespace plimbo {
namespace {

using testing::HasSubstr;

// Zero sizes and no pixels mean the read failed.
struct PngPixels {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> rgba;
};

// Reads a PNG back as 8-bit RGBA, rows top-down; empty on failure.
PngPixels readPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    PngPixels result;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return result;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0) {
        // Only a completed read fills the result; otherwise it stays empty.
        result = PngPixels{static_cast<std::int32_t>(image.width),
                           static_cast<std::int32_t>(image.height), std::move(pixels)};
    }
    png_image_free(&image);
    return result;
}

TEST(WritePng, WrittenPixelsReadBackExactly) {
    test::TempDir dir;
    // A 3 x 2 image, 12 bytes per row, including pixels at alpha 0 and 128 with colour kept.
    // Reading back byte for byte shows that the writer stores the values as given.
    const std::vector<std::uint8_t> rgba = {
        255, 0, 0, 255, 0,   255, 0,   128, 0, 0, 255, 0,  // top row
        1,   2, 3, 4,   250, 251, 252, 253, 9, 9, 9,   9,  // bottom row
    };
    const std::string path = dir.file("out.png");
    const PngWriteResult result = writePng(path, 3, 2, rgba);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(result.message, "");
    const PngPixels back = readPng(path);
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.rgba, rgba);
}

TEST(WritePng, ReportsWhatWentWrong) {
    test::TempDir dir;
    const std::vector<std::uint8_t> pixel = {1, 2, 3, 4};
    struct Case {
        const char* what;
        std::string path;
        std::int32_t width, height;
        const char* message;
    };
    // 2 x 1 needs 8 bytes but gets 4. A width of 0 and negative sizes are rejected the same way,
    // with the size named in the message.
    const Case cases[] = {
        {"no such directory", dir.file("absent/out.png"), 1, 1, "cannot create"},
        {"a directory", dir.path().string(), 1, 1, "cannot create"},
        {"size too large for the buffer", dir.file("big.png"), 2, 1, "not a 2 x 1 RGBA image"},
        {"no pixels", dir.file("empty.png"), 0, 1, "not a 0 x 1 RGBA image"},
        {"negative size", dir.file("negative.png"), -1, -4, "RGBA image"},
    };
    for (const Case& c : cases) {
        const PngWriteResult result = writePng(c.path, c.width, c.height, pixel);
        EXPECT_FALSE(result.ok) << c.what;
        EXPECT_THAT(result.message, HasSubstr(c.path)) << c.what;
        EXPECT_THAT(result.message, HasSubstr(c.message)) << c.what;
    }
    // A rejected size must leave no file behind.
    EXPECT_FALSE(std::filesystem::exists(dir.file("big.png")));
}

TEST(WritePng, AFullDeviceIsAWriteErrorAndTheDeviceStays) {
    struct stat status {};
    // Writes to /dev/full fail with no space left. The final check shows the device node survives
    // the failed write.
    if (stat("/dev/full", &status) != 0) {
        GTEST_SKIP() << "no /dev/full here";
    }
    const std::vector<std::uint8_t> pixels(64 * 64 * 4, 7);
    const PngWriteResult result = writePng("/dev/full", 64, 64, pixels);
    EXPECT_FALSE(result.ok);
    EXPECT_THAT(result.message, HasSubstr("/dev/full: "));
    EXPECT_TRUE(std::filesystem::exists("/dev/full"));
}

TEST(StraightAlpha, UndoesPremultiplicationAndFlipsRows) {
    // Bottom row first: (100, 50, 0 | alpha 128), then (255, 255, 255, 255); one column.
    const std::vector<std::uint8_t> rgbaBottomUp = {100, 50, 0, 128, 255, 255, 255, 255};
    // One column, so the bottom row moves to the end. 100 at alpha 128 becomes 100 * 255 / 128 =
    // 199.2, so 199, and 50 becomes 99.6, so 100: rounded to nearest.
    EXPECT_EQ(toStraightTopDownRgba(rgbaBottomUp, 1, 2, ChannelOrder::kRgba),
              (std::vector<std::uint8_t>{255, 255, 255, 255, 199, 100, 0, 128}));
    // BGRA bytes 0, 50, 100 reorder to the same 100, 50, 0. The opaque 10, 20, 30 just swaps to
    // 30, 20, 10.
    const std::vector<std::uint8_t> bgraBottomUp = {0, 50, 100, 128, 10, 20, 30, 255};
    EXPECT_EQ(toStraightTopDownRgba(bgraBottomUp, 1, 2, ChannelOrder::kBgra),
              (std::vector<std::uint8_t>{30, 20, 10, 255, 199, 100, 0, 128}));

    struct Case {
        std::uint8_t colour, alpha, expected;
    };
    // Alpha 0 gives 0 for any colour. A colour above its alpha saturates: 200 at 100 would be 510,
    // so 255. 64 at 128 is 127.5, which rounds up to 128.
    const Case cases[] = {
        {0, 0, 0}, {77, 0, 0}, {200, 255, 200}, {1, 1, 255}, {200, 100, 255}, {64, 128, 128},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> pixel = {c.colour, c.colour, c.colour, c.alpha};
        const std::vector<std::uint8_t> out =
            toStraightTopDownRgba(pixel, 1, 1, ChannelOrder::kRgba);
        ASSERT_EQ(out.size(), 4u);
        EXPECT_EQ(out[0], c.expected) << int{c.colour} << " at alpha " << int{c.alpha};
        EXPECT_EQ(out[3], c.alpha);
    }
}

TEST(StraightAlpha, TexturesComeOutTopDownAndMismatchedSizesGiveNothing) {
    const TextureImage image{2,
                             2,
                             {packRgba(1, 0, 0, 255), packRgba(2, 0, 0, 255),
                              packRgba(3, 0, 0, 255), packRgba(4, 0, 0, 255)}};
    const std::vector<std::uint8_t> out = toStraightTopDownRgba(image);
    ASSERT_EQ(out.size(), 16u);
    // Red values 1 to 4 come out as 3, 4, 1, 2: texture rows are stored bottom-first and the
    // output starts with the top row.
    EXPECT_EQ((std::vector<int>{out[0], out[4], out[8], out[12]}), (std::vector<int>{3, 4, 1, 2}));

    const std::vector<std::uint8_t> five(5 * 4);
    // 20 bytes match neither 2 x 2 (16) nor 0 x 5 (0), and a 3 x 1 texture holding one pixel is
    // short, so each gives an empty result.
    EXPECT_TRUE(toStraightTopDownRgba(five, 2, 2, ChannelOrder::kRgba).empty());
    EXPECT_TRUE(toStraightTopDownRgba(five, 0, 5, ChannelOrder::kRgba).empty());
    EXPECT_TRUE(toStraightTopDownRgba(TextureImage{3, 1, {1}}).empty());
}

}  // namespace
}  // namespace plimbo
