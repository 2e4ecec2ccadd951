/*
 * Turns rendered frames and PNG files into one layout, straight-alpha RGBA rows top-first, and
 * compares them with golden PNGs. matchesGolden either rewrites the golden when the environment
 * asks for it, or calls comparesWithGolden. That function reads the golden with libpng, checks the
 * sizes, then counts the pixels whose premultiplied difference goes over the tolerance. Only when
 * the comparison fails is the actual image written out under actualImagePath.
 */
#include "ImageCompare.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "render/PngWriter.h"
#include "render/StraightAlpha.h"

namespace plimbo::test {

namespace {

// Goldens are read from and rewritten in the source tree, so PLIMBO_SOURCE_DIR must be defined
// when this compiles.
std::string goldenPath(const std::string& name) {
    return std::string(PLIMBO_SOURCE_DIR) + "/tests/render/golden/" + name + ".png";
}

// Adding 127 before dividing by 255 rounds to nearest: 200 at alpha 128 gives 25727 / 255 = 100.
// At alpha 0 every colour gives 0, so the colour of transparent pixels never counts.
int premultiplied(int channel, int alpha) {
    return (channel * alpha + 127) / 255;
}

}  // namespace

// Any non-empty value whose first character is not '0' turns rewriting on; unset, empty or "0"
// leave it off.
bool updatingGoldens() {
    const char* value = std::getenv("PLIMBO_UPDATE_GOLDENS");
    return value != nullptr && value[0] != '\0' && value[0] != '0';
}

Rgba Image::at(std::int32_t x, std::int32_t y) const {
    // Four bytes per pixel, rows of width pixels top-first: x 2, y 1 in a 3-wide image starts at
    // (3 + 2) * 4 = 20. The cast to size_t comes before the multiply so large images do not
    // overflow int32.
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
    return Rgba{rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

Image fromPresentedFrame(const std::uint8_t* bgraBottomUp, std::int32_t width,
                         std::int32_t height) {
    // The caller must supply exactly width * height * 4 bytes; the flip, channel swap and
    // un-premultiply happen in toStraightTopDownRgba.
    const std::span<const std::uint8_t> bytes(bgraBottomUp,
                                              static_cast<std::size_t>(width) * height * 4);
    return Image{width, height, toStraightTopDownRgba(bytes, width, height, ChannelOrder::kBgra)};
}

std::optional<Image> readPngFile(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return std::nullopt;
    }
    // Asking for RGBA makes libpng convert whatever the file stores, so PNG_IMAGE_SIZE is width *
    // height * 4.
    image.format = PNG_FORMAT_RGBA;
    Image result;
    result.width = static_cast<std::int32_t>(image.width);
    result.height = static_cast<std::int32_t>(image.height);
    result.rgba.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, result.rgba.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return std::nullopt;
    }
    return result;
}

ImageDifference compareImages(const Image& actual, const Image& expected, int channelTolerance) {
    ImageDifference difference;
    // Comparing buffer lengths too lets the loop index both vectors with the same offsets.
    difference.sameSize = actual.width == expected.width && actual.height == expected.height &&
                          actual.rgba.size() == expected.rgba.size();
    if (!difference.sameSize) {
        return difference;
    }
    for (std::size_t i = 0; i < actual.rgba.size(); i += 4) {
        const int actualAlpha = actual.rgba[i + 3];
        const int expectedAlpha = expected.rgba[i + 3];
        // worst starts as the alpha difference; each colour channel is compared only after being
        // weighted by its own image's alpha.
        int worst = std::abs(actualAlpha - expectedAlpha);
        for (std::size_t c = 0; c < 3; ++c) {
            const int a = premultiplied(actual.rgba[i + c], actualAlpha);
            const int e = premultiplied(expected.rgba[i + c], expectedAlpha);
            worst = std::max(worst, std::abs(a - e));
        }
        difference.largest = std::max(difference.largest, worst);
        // A pixel counts once, however many of its channels are over.
        if (worst > channelTolerance) {
            ++difference.pixelsOver;
        }
    }
    return difference;
}

::testing::AssertionResult comparesWithGolden(const std::string& name, const Image& actual,
                                              GoldenTolerance tolerance) {
    const std::string path = goldenPath(name);
    const std::optional<Image> expected = readPngFile(path);
    if (!expected) {
        return ::testing::AssertionFailure()
               << "no golden " << path << " (run with PLIMBO_UPDATE_GOLDENS=1 to make it)";
    }
    const ImageDifference difference = compareImages(actual, *expected, tolerance.channelTolerance);
    if (!difference.sameSize) {
        return ::testing::AssertionFailure()
               << name << ": " << actual.width << " x " << actual.height << " against the golden's "
               << expected->width << " x " << expected->height;
    }
    // Exactly maxPixelsOver pixels over still passes.
    if (difference.pixelsOver > tolerance.maxPixelsOver) {
        return ::testing::AssertionFailure()
               << name << ": " << difference.pixelsOver << " pixels differ by more than "
               << tolerance.channelTolerance << " (largest " << difference.largest << ")";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult matchesGolden(const std::string& name, const Image& actual,
                                         GoldenTolerance tolerance) {
    // In update mode nothing is compared and the tolerance is ignored; the test passes with a
    // note.
    if (updatingGoldens()) {
        const std::string path = goldenPath(name);
        const PngWriteResult written = writePng(path, actual.width, actual.height, actual.rgba);
        if (!written.ok) {
            return ::testing::AssertionFailure()
                   << "cannot write " << path << ": " << written.message;
        }
        return ::testing::AssertionSuccess() << "rewrote " << path;
    }
    ::testing::AssertionResult result = comparesWithGolden(name, actual, tolerance);
    if (!result) {
        const std::string actualPath = actualImagePath(name);
        const PngWriteResult written =
            writePng(actualPath, actual.width, actual.height, actual.rgba);
        // A failed write is appended to the mismatch message, so the comparison failure is still
        // reported.
        result << (written.ok ? "; output written to " + actualPath
                              : "; cannot write " + actualPath + ": " + written.message);
    }
    return result;
}

std::string actualImagePath(const std::string& name) {
    // A relative path, so the file lands in the test process's working directory.
    return name + ".actual.png";
}

}  // namespace plimbo::test
