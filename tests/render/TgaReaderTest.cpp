/*
 * Tests the TGA reader on images built in memory with TgaBuilder: pixel conversion, origins,
 * run-length packets, colour maps and the failures it reports. Most tests go through decode(),
 * which serialises a builder, runs readTgaFromMemory and checks the size against the header;
 * others call convertPixel and convertGreyPixel directly with raw values. Expected pixels are
 * built with rgba(), premultiplied by alpha, with rows bottom-up whatever the file's origin.
 * Further tests read real files through readTga and a chunked TgaByteStream and compare them with
 * the in-memory result, and one checks grey files written by an external script against that
 * script's own decoding.
 */
#include "render/TgaReader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TempDir.h"
#include "TgaBuilder.h"

namespace plimbo {
namespace {

using test::TgaBuilder;

constexpr std::uint32_t rgba(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
    return packRgba(r, g, b, a);
}
constexpr std::uint32_t kClear = 0;  // transparent black

// The decoded pixels, or a failure naming the reader's message.
std::vector<std::uint32_t> decode(const TgaBuilder& tga) {
    const std::vector<std::uint8_t> bytes = tga.bytes();
    const TgaReadResult result = readTgaFromMemory(bytes);
    // A failed read records the reader's message and yields an empty vector, so the caller's
    // comparison fails as well instead of touching a null image.
    EXPECT_TRUE(result.image) << result.message;
    if (!result.image) {
        return {};
    }
    EXPECT_EQ(result.image->width, tga.width);
    EXPECT_EQ(result.image->height, tga.height);
    return result.image->pixels;
}

TEST(ConvertPixel, FollowsTheFixedFactorsAndDoublePremultiplication) {
    struct Case {
        int bits;
        std::uint32_t raw;
        int alphaBits;
        std::uint32_t expected;
    };
    // Worked against the 0xAARRGGBB reading: 0x80C80000 with 8 alpha bits is alpha 128 and red
    // 200, and 200 x 128 / 255 = 100.4 truncates to 100; with no alpha bits alpha becomes 255 and
    // red stays 200. For 5-6-5, 0x0420 has green field 33, and 33 x just under 4.05 gives 133,
    // while 0x0020 has field 1 and gives 4. For 5-5-5, 0x0421 has 1 in each field, and 1 x just
    // under 8.23 gives 8. The 8-bit 0x7F reads as blue 127 at alpha 0, which premultiplication
    // turns into transparent black.
    const Case cases[] = {
        // 24 and 32 bits: 0xAARRGGBB, alpha forced unless 32 bits with alpha bits.
        {24, 0x00C86432, 0, rgba(200, 100, 50, 255)},
        {24, 0x12C86432, 8, rgba(200, 100, 50, 255)},
        {32, 0x80C80000, 8, rgba(100, 0, 0, 128)},
        {32, 0x80C80000, 0, rgba(200, 0, 0, 255)},
        {32, 0x00FFFFFF, 8, kClear},
        // Premultiplied in double precision in this order: 17 at alpha 195 gives 12, not 13.
        {32, 0xC3110000, 8, rgba(12, 0, 0, 195)},
        // 5-6-5 with factors just below 255/31 and 255/63.
        {16, 0xFFFF, 0, rgba(254, 254, 254, 255)},
        {16, 0xFFFFFFFF, 0, rgba(254, 254, 254, 255)},  // sign-extended raw value
        {16, 0xF800, 0, rgba(254, 0, 0, 255)},
        {16, 0x07E0, 0, rgba(0, 254, 0, 255)},
        {16, 0x0020, 0, rgba(0, 4, 0, 255)},
        {16, 0x0420, 0, rgba(0, 133, 0, 255)},
        // 5-5-5; the attribute bit is not alpha.
        {15, 0xFC00, 0, rgba(254, 0, 0, 255)},
        {15, 0x0421, 0, rgba(8, 8, 8, 255)},
        {16, 0x7FFF, 1, rgba(254, 254, 254, 255)},
        {16, 0x0000, 1, rgba(0, 0, 0, 255)},
        // Any other count keeps the value, alpha byte and all.
        {8, 0x7F, 0, kClear},
        {12, 0xFFFFF123, 0, rgba(0xFF, 0xF1, 0x23, 0xFF)},
        {0, 0x80C80000, 0, rgba(100, 0, 0, 128)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(convertPixel(c.bits, c.raw, c.alphaBits), c.expected)
            << "bits " << c.bits << " raw " << std::hex << c.raw << " alphaBits " << c.alphaBits;
    }
}

TEST(ConvertPixel, OpaqueColoursComeThroughUnchanged) {
    for (std::uint32_t c = 0; c < 256; ++c) {
        // Premultiplying by alpha 255 must not lose a level to rounding; ASSERT stops at the first
        // failing level instead of reporting all 256.
        ASSERT_EQ(convertPixel(24, c << 16 | c << 8 | c, 0), rgba(c, c, c, 255)) << c;
    }
}

TEST(ReadTga, UncompressedTrueColourKeepsColoursWithRowsBottomUp) {
    // Descriptor 0 means a bottom-left origin, so the file's row order is already the texture's
    // and the expected pixels can follow the bytes as written.
    TgaBuilder tga{.imageType = 2, .width = 4, .height = 4, .depth = 24};
    std::vector<std::uint32_t> expected;
    for (std::uint32_t i = 0; i < 16; ++i) {
        // Three little-endian bytes store blue, green and red in that order, which the reader
        // takes as 0xRRGGBB.
        tga.value(i * 16 << 16 | (255 - i) << 8 | i, 3);
        expected.push_back(rgba(i * 16, 255 - i, i, 255));
    }
    EXPECT_EQ(decode(tga), expected);
}

TEST(ReadTga, PixelDepthsAndAlphaBits) {
    struct Case {
        std::uint8_t depth;
        std::uint8_t descriptor;
        std::uint32_t raw;
        std::uint32_t expected;
    };
    // The descriptor's low four bits give the alpha bits: 0x08 applies the top byte as alpha,
    // while 0x00 forces 255. Depth 12 is stored in two bytes, and 0xF123 read as a signed 16-bit
    // value becomes 0xFFFFF123, whose top byte 0xFF leaves the colour unscaled.
    const Case cases[] = {
        {32, 0x08, 0x80C80000, rgba(100, 0, 0, 128)},
        {32, 0x00, 0x80C80000, rgba(200, 0, 0, 255)},
        {16, 0x00, 0xFFFF, rgba(254, 254, 254, 255)},
        {16, 0x01, 0xFFFF, rgba(254, 254, 254, 255)},
        {15, 0x00, 0x7C00, rgba(254, 0, 0, 255)},
        {24, 0x08, 0x00C86432, rgba(200, 100, 50, 255)},
        // Two bytes that are neither 15 nor 16 bits: the signed value as it is.
        {12, 0x00, 0xF123, rgba(0xFF, 0xF1, 0x23, 0xFF)},
        // Five bytes: the fifth does not fit the 32-bit value.
        {40, 0x00, 0x80C80000, rgba(100, 0, 0, 128)},
    };
    for (const Case& c : cases) {
        // A 1 x 1 image of the builder's default type 2, so each case holds exactly one pixel.
        TgaBuilder tga{.depth = c.depth, .descriptor = c.descriptor};
        tga.pixels({c.raw});
        if (c.depth == 40) {
            tga.value(0xEE, 1);
        }
        EXPECT_EQ(decode(tga), std::vector<std::uint32_t>{c.expected}) << "depth " << int{c.depth};
    }
}

TEST(ReadTga, EveryOriginGivesTheSameUprightPicture) {
    // Picture 3 x 2, bottom row first: 1 2 3 / 4 5 6 (as blue values).
    const std::uint32_t bottom[] = {1, 2, 3};
    const std::uint32_t top[] = {4, 5, 6};
    std::vector<std::uint32_t> expected;
    for (std::uint32_t b : {1, 2, 3, 4, 5, 6}) {
        expected.push_back(rgba(0, 0, b, 255));
    }
    // Descriptor bits 4 and 5 carry the origin: bit 4 stores each row right to left, bit 5 stores
    // the top row first. The loop writes the same picture in all four layouts, so the decoded
    // result must not depend on the origin.
    for (int origin = 0; origin < 4; ++origin) {
        const bool right = (origin & 1) != 0;
        const bool topFirst = (origin & 2) != 0;
        TgaBuilder tga{
            .width = 3, .height = 2, .descriptor = static_cast<std::uint8_t>(origin << 4)};
        for (const std::uint32_t* row :
             topFirst ? std::vector{top, bottom} : std::vector{bottom, top}) {
            for (int x = 0; x < 3; ++x) {
                // For a right-to-left origin x = 0 writes the row's last pixel, reversing each row
                // as stored.
                tga.pixels({row[right ? 2 - x : x]});
            }
        }
        EXPECT_EQ(decode(tga), expected) << "origin " << origin;
    }
}

TEST(ConvertGreyPixel, GreyLevelsAndGreyWithAlpha) {
    struct Case {
        int bits;
        std::uint32_t raw;
        int alphaBits;
        std::uint32_t expected;
    };
    // 8-bit grey copies the level into red, green and blue at alpha 255, even with alpha bits
    // declared. For 16 bits with 8 alpha bits, 0x80C8 is grey 200 at alpha 128, and 200 x 128 /
    // 255 truncates to 100; 0x00FF has alpha 0 and becomes transparent black. Other combinations
    // take the colour rules: 0xFFFF without alpha bits gives 254 as 5-6-5, and 32 bits gives red
    // 200 as in convertPixel.
    const Case cases[] = {
        {8, 0x00, 0, rgba(0, 0, 0, 255)},
        {8, 0x7F, 0, rgba(0x7F, 0x7F, 0x7F, 255)},
        {8, 0xFF, 8, rgba(255, 255, 255, 255)},
        // Grey in the low byte, alpha in the high byte, premultiplied.
        {16, 0x80C8, 8, rgba(100, 100, 100, 128)},
        {16, 0xFFC8, 8, rgba(200, 200, 200, 255)},
        {16, 0x00FF, 8, kClear},
        {16, 0xFFFF80C8, 8, rgba(100, 100, 100, 128)},  // sign-extended raw value
        // Without 8 attribute bits a 16-bit value reads as every other one.
        {16, 0xFFFF, 0, rgba(254, 254, 254, 255)},
        {16, 0x7FFF, 1, rgba(254, 254, 254, 255)},
        {32, 0x80C80000, 0, rgba(200, 0, 0, 255)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(convertGreyPixel(c.bits, c.raw, c.alphaBits), c.expected)
            << "bits " << c.bits << " raw " << std::hex << c.raw << " alphaBits " << c.alphaBits;
    }
}

TEST(ReadTga, GreyImagesAreGreyAndKeepTheirAlpha) {
    // Type 3 is uncompressed grey and type 11 run-length grey; both go through the same grey
    // conversion.
    TgaBuilder grey{.imageType = 3, .width = 2, .height = 2, .depth = 8};
    grey.pixels({0, 0x7F, 0xFF, 0x10});
    EXPECT_EQ(decode(grey),
              (std::vector<std::uint32_t>{rgba(0, 0, 0, 255), rgba(127, 127, 127, 255),
                                          rgba(255, 255, 255, 255), rgba(16, 16, 16, 255)}));

    TgaBuilder greyRle{.imageType = 11, .width = 2, .height = 2, .depth = 8};
    // Three white pixels from one run packet, then a one-pixel raw packet of 0x80 for the fourth.
    greyRle.run(3, 0xFF).raw({0x80});
    const std::uint32_t white = rgba(255, 255, 255, 255);
    EXPECT_EQ(decode(greyRle),
              (std::vector<std::uint32_t>{white, white, white, rgba(128, 128, 128, 255)}));

    TgaBuilder greyAlpha{.imageType = 11, .width = 3, .height = 1, .depth = 16, .descriptor = 0x08};
    // The run gives two copies of grey 200 at alpha 128, premultiplied to 100; the raw 0x00FF has
    // alpha 0.
    greyAlpha.run(2, 0x80C8).raw({0x00FF});
    EXPECT_EQ(decode(greyAlpha), (std::vector<std::uint32_t>{rgba(100, 100, 100, 128),
                                                             rgba(100, 100, 100, 128), kClear}));
}

// Grey TGA files written by Pillow decode to the pixels Pillow reads back
// from them, premultiplied as the program keeps every texture.
TEST(ReadTga, GreyFilesWrittenByPillowMatchPillowsOwnReading) {
    test::TempDir dir;
    const std::string list = dir.file("written.txt");
    // The test expects the script to leave, for each base name it prints, a .tga file and a .rgba
    // file of straight RGBA bytes in the directory.
    const std::string command = std::string("/usr/bin/python3 '") + PLIMBO_GREY_TGA_SCRIPT + "' '" +
                                dir.path().string() + "' >'" + list + "'";
    // A nonzero status fails the test before any file is read.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream names(list);
    int checked = 0;
    for (std::string name; std::getline(names, name);) {
        const TgaReadResult result = readTga(dir.file(name + ".tga"));
        ASSERT_TRUE(result.image) << name << ": " << result.message;
        const TextureImage& image = *result.image;
        std::ifstream raw(dir.file(name + ".rgba"), std::ios::binary);
        const std::vector<std::uint8_t> straight((std::istreambuf_iterator<char>(raw)),
                                                 std::istreambuf_iterator<char>());
        // Four bytes per pixel, so a size mismatch means the two readings disagree on the image's
        // dimensions.
        ASSERT_EQ(straight.size(), image.pixels.size() * 4) << name;
        std::size_t differing = 0;
        for (std::int32_t y = 0; y < image.height; ++y) {
            for (std::int32_t x = 0; x < image.width; ++x) {
                // Pillow gives the top row first; the texture keeps rows bottom-up.
                const std::uint8_t* p =
                    &straight[4 *
                              static_cast<std::size_t>((image.height - 1 - y) * image.width + x)];
                // Computed in the reader's order, colour / 255 times alpha / 255 times 255 and
                // then truncated, so ties such as 17 at alpha 195 give 12 on both sides.
                const double alpha = p[3] / 255.0;
                auto premultiplied = [alpha](std::uint8_t c) {
                    return static_cast<std::uint32_t>((c / 255.0) * alpha * 255.0);
                };
                const std::uint32_t expected =
                    rgba(premultiplied(p[0]), premultiplied(p[1]), premultiplied(p[2]), p[3]);
                // Differences are counted rather than reported one by one, so a wrong image gives
                // one failure per file.
                if (image.pixels[static_cast<std::size_t>(y * image.width + x)] != expected) {
                    ++differing;
                }
            }
        }
        EXPECT_EQ(differing, 0u) << name;
        ++checked;
    }
    // The count keeps an empty or short list from passing with nothing checked.
    EXPECT_EQ(checked, 7);
}

TEST(ReadTga, RunLengthPacketsDecodeLikeTheUncompressedImage) {
    TgaBuilder plain{.imageType = 2, .width = 3, .height = 3, .depth = 32, .descriptor = 0x08};
    plain.pixels({0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0x80FF0000, 0x4000FF00,
                  0xFF0000FF, 0xFF0000FF, 0x00000000});
    // Run 4 + raw 2 + run 2 fills eight of the nine pixels; the run of 100 zero pixels supplies
    // the ninth, matching plain's final 0x00000000.
    TgaBuilder rle{.imageType = 10, .width = 3, .height = 3, .depth = 32, .descriptor = 0x08};
    // The last run spans past width x height; its extra pixels are dropped.
    rle.run(4, 0xFF0000FF).raw({0x80FF0000, 0x4000FF00}).run(2, 0xFF0000FF).run(100, 0);
    EXPECT_EQ(decode(rle), decode(plain));

    // A raw packet that spans past the end reads only what the image holds.
    TgaBuilder over{.imageType = 10, .width = 2, .height = 1, .depth = 24};
    // Three pixels in the packet for a 2 x 1 image, so the third, pure red, must not appear.
    over.raw({0x0000FF, 0x00FF00, 0xFF0000});
    EXPECT_EQ(decode(over),
              (std::vector<std::uint32_t>{rgba(0, 0, 255, 255), rgba(0, 255, 0, 255)}));
}

TEST(ReadTga, RunLengthDataThatEndsEarlyLeavesTransparentBlack) {
    const std::uint32_t red = rgba(255, 0, 0, 255);
    struct Case {
        const char* what;
        int cutBytes;  // taken off the end of the full stream
        std::vector<std::uint32_t> expected;
    };
    // Full stream: run of 3 red, raw packet of 2 red (4 + 7 bytes).
    const Case cases[] = {
        {"complete", 0, {red, red, red, red, red, kClear}},
        {"inside the last pixel", 1, {red, red, red, red, kClear, kClear}},
        {"after a packet header", 6, {red, red, red, kClear, kClear, kClear}},
        {"right after a packet", 7, {red, red, red, kClear, kClear, kClear}},
    };
    for (const Case& c : cases) {
        TgaBuilder tga{.imageType = 10, .width = 3, .height = 2, .depth = 24};
        tga.run(3, 0xFF0000).raw({0xFF0000, 0xFF0000});
        // The run packet is a header plus one 3-byte pixel (4 bytes), the raw packet a header plus
        // two pixels (7 bytes), 11 in all. Cutting 1 leaves the second raw pixel partial, so four
        // pixels decode; cutting 6 leaves the run and a bare raw header; cutting 7 leaves the run
        // alone. The image is still produced, with the unfilled pixels transparent black.
        tga.body.resize(tga.body.size() - c.cutBytes);
        EXPECT_EQ(decode(tga), c.expected) << c.what;
    }
}

TEST(ReadTga, ColourMapEntriesOfEverySize) {
    struct Case {
        std::uint8_t entryBits;
        std::uint32_t entry;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {15, 0x7C00, rgba(254, 0, 0, 255)},
        {16, 0x07E0, rgba(0, 254, 0, 255)},
        {24, 0x123456, rgba(0x12, 0x34, 0x56, 255)},
        {32, 0x80C80000, rgba(100, 0, 0, 128)},
    };
    // Type 1 is uncompressed colour-mapped and type 9 its run-length form; each case goes through
    // both.
    for (const std::uint8_t type : {std::uint8_t{1}, std::uint8_t{9}}) {
        for (const Case& c : cases) {
            TgaBuilder tga{.colorMapType = 1,
                           .imageType = type,
                           .mapLength = 2,
                           .entryBits = c.entryBits,
                           .width = 2,
                           .depth = 8,
                           .descriptor = 0x08};
            // Entry 0 is zero and entry 1 the case's value, each in (entryBits + 7) / 8 bytes: 2
            // for 15 and 16 bits, 3 for 24, 4 for 32.
            tga.value(0, (c.entryBits + 7) / 8).value(c.entry, (c.entryBits + 7) / 8);
            if (type == 1) {
                // Indices 1 then 0, one byte each at depth 8.
                tga.pixels({1, 0});
            } else {
                tga.raw({1, 0});
            }
            // Entry 0 is all zero bytes; only a 32-bit entry carries an alpha byte for the
            // descriptor's 8 alpha bits to apply, so it alone becomes transparent black.
            const std::uint32_t black = c.entryBits == 32 ? kClear : rgba(0, 0, 0, 255);
            EXPECT_EQ(decode(tga), (std::vector<std::uint32_t>{c.expected, black}))
                << "type " << int{type} << " entry bits " << int{c.entryBits};
        }
    }
}

TEST(ReadTga, ColourMapIndicesCountFromTheFirstIndex) {
    // Entries for indices 10, 11 and 12; indices outside give transparent black.
    TgaBuilder tga{.colorMapType = 1,
                   .imageType = 1,
                   .firstIndex = 10,
                   .mapLength = 3,
                   .entryBits = 24,
                   .width = 5,
                   .depth = 8};
    // Stored in order for indices 10, 11 and 12.
    tga.value(0x0000FF, 3).value(0x00FF00, 3).value(0xFF0000, 3);
    // 9 and 13 fall just outside firstIndex to firstIndex + mapLength - 1.
    tga.pixels({10, 11, 12, 9, 13});
    EXPECT_EQ(decode(tga), (std::vector<std::uint32_t>{rgba(0, 0, 255, 255), rgba(0, 255, 0, 255),
                                                       rgba(255, 0, 0, 255), kClear, kClear}));

    // Sixteen-bit indices are signed: 32768 and above are outside any map.
    TgaBuilder wide{.colorMapType = 1,
                    .imageType = 1,
                    .mapLength = 1,
                    .entryBits = 24,
                    .width = 3,
                    .depth = 16};
    wide.value(0xFFFFFF, 3);
    // 0x8000 reads as -32768 and 0xFFFF as -1, both below the first index 0.
    wide.pixels({0, 0x8000, 0xFFFF});
    EXPECT_EQ(decode(wide), (std::vector<std::uint32_t>{rgba(255, 255, 255, 255), kClear, kClear}));
}

TEST(ReadTga, TrueColourPixelsIgnoreAColourMapThatCameAlong) {
    // A 1 x 1 true-colour image carrying two 3-byte map entries, which the reader must step over
    // to reach the pixel.
    TgaBuilder tga{.colorMapType = 1, .imageType = 2, .mapLength = 2, .entryBits = 24};
    tga.value(0x111111, 3).value(0x222222, 3);
    tga.pixels({0x00C86432});
    EXPECT_EQ(decode(tga), std::vector<std::uint32_t>{rgba(200, 100, 50, 255)});
}

TEST(ReadTga, IdFieldIsSkipped) {
    TgaBuilder tga{.idLength = 3};
    // The three ID bytes come first in the body; read as a pixel they would give a different
    // colour.
    tga.value(0xABCDEF, 3).pixels({0x00C86432});
    EXPECT_EQ(decode(tga), std::vector<std::uint32_t>{rgba(200, 100, 50, 255)});
}

TEST(ReadTga, MalformedAndHostileFilesFailWithAMessage) {
    TgaBuilder valid{.width = 2, .height = 2};
    valid.pixels({1, 2, 3, 4});
    struct Case {
        const char* what;
        TgaBuilder tga;
        const char* message;
    };
    // Each case copies the valid 2 x 2 image and changes one field, so the failure can only come
    // from that change.
    auto with = [&valid](auto change) {
        TgaBuilder tga = valid;
        change(tga);
        return tga;
    };
    // The valid body is four 3-byte pixels, 12 bytes. A map of 200 three-byte entries needs 600
    // bytes, and a 255-byte ID field also overruns the body. Width 16385 is refused as too large,
    // while 16384 x 16384 is not refused for size and fails only for want of data. As run-length
    // data, even 4-byte packets of 128 pixels would need about 8 MB for that many pixels, and an
    // empty body cannot hold the valid image's four.
    const Case cases[] = {
        {"zero width", with([](TgaBuilder& t) { t.width = 0; }), "no pixels"},
        {"zero height", with([](TgaBuilder& t) { t.height = 0; }), "no pixels"},
        {"type 0", with([](TgaBuilder& t) { t.imageType = 0; }), "type 0"},
        {"type 4", with([](TgaBuilder& t) { t.imageType = 4; }), "unsupported image type 4"},
        {"type 32", with([](TgaBuilder& t) { t.imageType = 32; }), "unsupported image type 32"},
        {"grey with a map", with([](TgaBuilder& t) { t.imageType = 3, t.colorMapType = 1; }),
         "colour map"},
        {"grey RLE with a map", with([](TgaBuilder& t) { t.imageType = 11, t.colorMapType = 1; }),
         "colour map"},
        {"8-bit map entries",
         with([](TgaBuilder& t) { t.imageType = 1, t.colorMapType = 1, t.entryBits = 8; }),
         "entry size"},
        {"map cut short", with([](TgaBuilder& t) {
             t.imageType = 1, t.colorMapType = 1, t.entryBits = 24, t.mapLength = 200;
         }),
         "colour map is cut short"},
        {"one pixel byte short", with([](TgaBuilder& t) { t.body.pop_back(); }), "cut short"},
        {"ID field past the end", with([](TgaBuilder& t) { t.idLength = 255; }), "cut short"},
        {"larger than the maximum", with([](TgaBuilder& t) { t.width = 16385; }), "larger"},
        {"giant uncompressed", with([](TgaBuilder& t) { t.width = t.height = 16384; }),
         "cut short"},
        {"giant run-length",
         with([](TgaBuilder& t) { t.imageType = 10, t.width = t.height = 16384; }), "cannot hold"},
        {"run-length without data", with([](TgaBuilder& t) { t.imageType = 10, t.body.clear(); }),
         "cannot hold"},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> bytes = c.tga.bytes();
        const TgaReadResult result = readTgaFromMemory(bytes);
        EXPECT_FALSE(result.image) << c.what;
        // Every refusal here is kMalformed, never kCannotOpen, since no file is opened.
        EXPECT_EQ(result.failure, TgaFailure::kMalformed) << c.what;
        EXPECT_THAT(result.message, testing::HasSubstr(c.message)) << c.what;
    }
}

TEST(ReadTga, EveryCutOfAFileIsHandled) {
    TgaBuilder plain{.colorMapType = 1,
                     .imageType = 1,
                     .mapLength = 2,
                     .entryBits = 32,
                     .width = 3,
                     .height = 2,
                     .depth = 8,
                     .descriptor = 0x28};
    // plain is a 3 x 2 colour-mapped image with descriptor 0x28 (top-left origin, 8 alpha bits):
    // 18 header bytes, then two 4-byte map entries and six 1-byte indices.
    plain.value(0x80FF0000, 4).value(0xFF00FF00, 4).pixels({0, 1, 1, 0, 1, 0});
    TgaBuilder rle{.imageType = 10, .width = 4, .height = 2, .depth = 32, .descriptor = 0x08};
    // Run 3 + raw 2 + run 3 = 8 pixels, exactly 4 x 2.
    rle.run(3, 0xFF0000FF).raw({0x80FF0000, 0x4000FF00}).run(3, 0xFFFFFFFF);
    for (const TgaBuilder& tga : {plain, rle}) {
        const std::vector<std::uint8_t> full = tga.bytes();
        for (std::size_t size = 0; size < full.size(); ++size) {
            // Each prefix of the file, from no bytes up to one byte short of complete.
            const TgaReadResult result =
                readTgaFromMemory(std::span<const std::uint8_t>(full.data(), size));
            // Anything shorter than the 18-byte header must fail, and so must any cut of the
            // uncompressed types below 9; a cut run-length image may either fail or decode.
            if (size < 18 || tga.imageType < 9) {
                EXPECT_FALSE(result.image) << "cut at " << size;
                EXPECT_FALSE(result.message.empty());
            } else if (result.image) {
                // A run-length image that does decode always has the full 4 x 2 count, with
                // missing pixels filled in.
                EXPECT_EQ(result.image->pixels.size(), 8u);
            }
        }
    }
}

TEST(ReadTga, FilesReadInAnyChunkSizeDecodeLikeMemory) {
    test::TempDir dir;
    TgaBuilder tga{.idLength = 2,
                   .colorMapType = 1,
                   .imageType = 10,
                   .mapLength = 1,
                   .entryBits = 24,
                   .width = 5,
                   .height = 3,
                   .depth = 32,
                   .descriptor = 0x28};
    // Two ID bytes and one 3-byte map entry come before the pixels; a true-colour type-10 image
    // skips both.
    tga.value(0xAAAA, 2).value(0x123456, 3);  // ID field, then a map true colour skips
    // 4 + 3 + 8 = 15 pixels, exactly 5 x 3.
    tga.run(4, 0xFF0000FF).raw({0x80FF0000, 0x4000FF00, 0x12345678}).run(8, 0xFFFFFFFF);
    const std::vector<std::uint8_t> bytes = tga.bytes();
    const std::string path = dir.write("image.tga", bytes);
    const TgaReadResult fromMemory = readTgaFromMemory(bytes);
    ASSERT_TRUE(fromMemory.image) << fromMemory.message;

    const TgaReadResult fromFile = readTga(path);
    ASSERT_TRUE(fromFile.image) << fromFile.message;
    EXPECT_EQ(fromFile.image->pixels, fromMemory.image->pixels);
    // Chunks of 1, 2 and 7 bytes put read boundaries inside the header, the packet headers and the
    // 4-byte pixels.
    for (const std::size_t chunk : {1, 2, 7}) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        TgaByteStream stream(file, bytes.size(), chunk);
        const TgaReadResult result = readTgaFromStream(stream);
        // Closed before the asserts, so a failing case does not leave the file open.
        std::fclose(file);
        ASSERT_TRUE(result.image) << "chunk " << chunk << ": " << result.message;
        EXPECT_EQ(result.image->pixels, fromMemory.image->pixels) << "chunk " << chunk;
    }
}

TEST(ReadTga, MissingFilesAndDirectoriesCannotBeOpened) {
    test::TempDir dir;
    EXPECT_EQ(readTga(dir.file("absent.tga")).failure, TgaFailure::kCannotOpen);
    // A directory counts as a file that cannot be opened, not as a malformed one.
    EXPECT_EQ(readTga(dir.path().string()).failure, TgaFailure::kCannotOpen);
    const std::uint8_t shortHeader[] = {0, 0, 2};
    // Three bytes open fine but fall short of the header, which makes the file malformed rather
    // than unopenable.
    const TgaReadResult broken = readTga(dir.write("short.tga", shortHeader));
    EXPECT_EQ(broken.failure, TgaFailure::kMalformed);
    EXPECT_THAT(broken.message, testing::HasSubstr("header"));
}

}  // namespace
}  // namespace plimbo
