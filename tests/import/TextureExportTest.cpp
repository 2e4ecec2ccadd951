// Textures as plimbo-import writes them, against the pixels Pillow reads
// from the same PNG files: every kind of PNG models bring (the 8-bit RGB and
// RGBA ones take a path of their own), with each use of alpha.
#include <assimp/scene.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "TextureExport.h"
#include "render/TempDir.h"

namespace plimbo::import {
namespace {

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

const char* alphaName(AlphaUse alpha) {
    switch (alpha) {
        case AlphaUse::Opaque:
            return "opaque";
        case AlphaUse::Blend:
            return "blend";
        case AlphaUse::Cutout:
            return "cutout";
    }
    return "?";
}

TEST(TextureExport, WritesThePixelsPillowReadsWithTheMaterialsAlpha) {
    test::TempDir dir;
    // The script runs with the temp folder as its argument. The loop below needs a <name>.png and
    // a <name>.rgba there for each of the seven names.
    const std::string command = std::string("/usr/bin/python3 '") + PLIMBO_TEXTURE_SCRIPT + "' '" +
                                dir.path().string() + "'";
    // A nonzero status from the shell stops the test here and prints the command that failed,
    // since nothing below can run without the files.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const aiScene scene;  // no embedded textures: the files are looked up in `dir`
    constexpr int kWidth = 37, kHeight = 23;
    constexpr double kCutoff = 0.4;
    // This is the test's own model of a cutout. 0.4 * 255 + 0.5 = 102.5, which truncates to 102,
    // so a source alpha of 102 is expected as 255 and 101 as 0.
    const int threshold = static_cast<int>(kCutoff * 255.0 + 0.5);
    for (const char* name :
         {"rgb", "rgba", "rgba_srgb_gamma", "palette", "grey", "grey_alpha", "rgb_colour_key"}) {
        const std::string expected = readBytes(dir.file(std::string(name) + ".rgba"));
        // Pillow's dump is tightly packed RGBA, top row first: 37 * 23 * 4 = 3404 bytes. A missing
        // dump reads as an empty string and fails here.
        ASSERT_EQ(expected.size(), std::size_t{kWidth * kHeight * 4}) << name;
        for (AlphaUse alpha : {AlphaUse::Opaque, AlphaUse::Blend, AlphaUse::Cutout}) {
            SCOPED_TRACE(std::string(name) + ", " + alphaName(alpha));
            const std::optional<std::string> tga = exportTexture(
                scene, std::string(name) + ".png", dir.path().string(), alpha, kCutoff);
            ASSERT_TRUE(tga.has_value());
            // 18 header bytes plus 3404 pixel bytes is 3422. That leaves no room for an image ID,
            // a colour map or a trailing footer.
            ASSERT_EQ(tga->size(), 18u + kWidth * kHeight * 4);
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(tga->data());
            EXPECT_EQ(bytes[2], 2);  // uncompressed true colour
            // TGA stores width and height as little-endian 16-bit values at offsets 12 and 14.
            EXPECT_EQ(bytes[12] | bytes[13] << 8, kWidth);
            EXPECT_EQ(bytes[14] | bytes[15] << 8, kHeight);
            EXPECT_EQ(bytes[16], 32);
            EXPECT_EQ(bytes[17], 8);  // eight alpha bits, bottom row first
            int wrong = 0;
            // The count of mismatches resets for each name and alpha pair. The scan stops after
            // three, so one broken case cannot flood the log with hundreds of pixels.
            for (int y = 0; y < kHeight && wrong < 3; ++y) {
                for (int x = 0; x < kWidth && wrong < 3; ++x) {
                    const auto* want = reinterpret_cast<const std::uint8_t*>(expected.data()) +
                                       (static_cast<std::size_t>(y) * kWidth + x) * 4;
                    // The TGA rows run bottom first. Pillow's row y = 0 is therefore TGA row 22,
                    // at byte 18 + 22 * 37 * 4.
                    const std::uint8_t* got =
                        bytes + 18 + (static_cast<std::size_t>(kHeight - 1 - y) * kWidth + x) * 4;
                    // Opaque forces 255, Cutout snaps to 0 or 255 at the threshold, and Blend
                    // keeps Pillow's alpha as it is.
                    int a = want[3];
                    if (alpha == AlphaUse::Opaque) {
                        a = 255;
                    } else if (alpha == AlphaUse::Cutout) {
                        a = a >= threshold ? 255 : 0;
                    }
                    // The TGA pixels are BGRA, so its byte 0 is compared with Pillow's blue and
                    // its byte 2 with red.
                    if (got[0] != want[2] || got[1] != want[1] || got[2] != want[0] ||
                        got[3] != a) {
                        ADD_FAILURE()
                            << "pixel " << x << "," << y << ": BGRA " << int(got[0]) << " "
                            << int(got[1]) << " " << int(got[2]) << " " << int(got[3])
                            << ", Pillow's RGBA " << int(want[0]) << " " << int(want[1]) << " "
                            << int(want[2]) << " " << int(want[3]) << " (alpha " << a << " wanted)";
                        ++wrong;
                    }
                }
            }
        }
    }
}

TEST(TextureExport, GivesNothingForAFileThatIsNoImage) {
    test::TempDir dir;
    const aiScene scene;
    // A valid PNG signature followed by bytes that are no PNG chunk.
    std::ofstream(dir.file("broken.png"), std::ios::binary) << "\x89PNG\r\n\x1a\n not really";
    // The unnamed stream creates a zero-byte file and closes it at once.
    std::ofstream(dir.file("empty.png"), std::ios::binary);
    // A real RGB image cut off in the middle of its pixels.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 64;
    image.height = 64;
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> noise(64 * 64 * 3);
    for (std::size_t i = 0; i < noise.size(); ++i) {
        // A multiplicative hash gives bytes that barely compress. The image data then fills most
        // of the file, so halving it lands inside the pixels.
        noise[i] = static_cast<unsigned char>(i * 2654435761u >> 13);
    }
    png_alloc_size_t size = 0;
    // This call only reports how large the encoded image will be; nothing is written yet.
    ASSERT_NE(png_image_write_get_memory_size(image, size, 0, noise.data(), 0, nullptr), 0);
    std::string png(size, '\0');
    ASSERT_NE(png_image_write_to_memory(&image, png.data(), &size, 0, noise.data(), 0, nullptr), 0);
    // Keeping half the bytes leaves the signature and header intact but ends partway through the
    // image data.
    png.resize(size / 2);
    std::ofstream(dir.file("cut.png"), std::ios::binary) << png;
    // missing.png is never created, which covers the file-not-found case.
    for (const char* name : {"broken.png", "empty.png", "missing.png", "cut.png"}) {
        // Each bad file must give an empty optional rather than a partial texture.
        EXPECT_FALSE(exportTexture(scene, name, dir.path().string(), AlphaUse::Blend, 0.5)) << name;
    }
}

}  // namespace
}  // namespace plimbo::import
