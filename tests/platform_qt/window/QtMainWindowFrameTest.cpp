/*
 * Tests the helpers that turn the renderer's bottom-up BGRA frames into a top-down premultiplied
 * QImage, fade or flatten that image for a composited or shaped window, and derive the clickable
 * region from its alpha. Frames are built by bottomUp from an alpha function per pixel and
 * converted by frameFromBottomUp. That output then feeds windowPicture, alphaRegion and sameAlpha.
 * The tests also pin down two rules of the conversion: it reuses the target image's storage only
 * while nothing else shares it, and a refused frame leaves the target untouched.
 */
#include "platform/qt/QtMainWindowFrame.h"

#include <gtest/gtest.h>

#include <QRect>

#include <cmath>
#include <cstdint>
#include <vector>

namespace plimbo::platform::qt {
namespace {

// Bottom-up BGRA bytes in which pixel (x, y) (y counted from the top) has
// alpha alphaAt(x, y) and colour channels of half that.
template <typename AlphaAt>
std::vector<std::uint8_t> bottomUp(int width, int height, AlphaAt alphaAt) {
    // Widening to size_t before multiplying keeps the byte count of a large frame from overflowing
    // int.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto alpha = static_cast<std::uint8_t>(alphaAt(x, y));
            // Rows are stored last row first, so top-based row y lands at stored row height-1-y.
            // With width 3 and height 2, pixel (0,0) starts at byte 12.
            std::uint8_t* pixel = &bytes[((height - 1 - y) * width + x) * 4];
            pixel[0] = static_cast<std::uint8_t>(alpha / 2);
            pixel[1] = static_cast<std::uint8_t>(alpha / 4);
            // Red carries the column, so pixels with equal alpha still differ in colour.
            pixel[2] = static_cast<std::uint8_t>(x);
            pixel[3] = alpha;
        }
    }
    return bytes;
}

QImage frameOf(const std::vector<std::uint8_t>& bytes, int width, int height) {
    QImage frame;
    // A non-fatal check: a refused frame makes the caller compare against a null QImage instead of
    // stopping inside the helper.
    EXPECT_TRUE(frameFromBottomUp(bytes.data(), width, height, frame));
    return frame;
}

TEST(QtMainWindowFrameTest, BottomUpRowsBecomeTopDownWithTheSameBytes) {
    // Bytes 0 to 23 are numbered in order, so each pixel's value shows which source bytes it came
    // from.
    std::vector<std::uint8_t> bytes(3 * 2 * 4);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(i);
    }
    const QImage frame = frameOf(bytes, 3, 2);
    ASSERT_EQ(frame.format(), QImage::Format_ARGB32_Premultiplied);
    // The last row of the bytes is the top row of the image.
    EXPECT_EQ(frame.pixel(0, 0), 0x0F0E0D0Cu);
    // Pixel (2,1) is on the bottom row, which is the first stored row: its bytes 8 to 11 read back
    // as 0x0B0A0908, blue being the lowest byte. Likewise pixel (0,0) comes from bytes 12 to 15.
    EXPECT_EQ(frame.pixel(2, 1), 0x0B0A0908u);
}

TEST(QtMainWindowFrameTest, AFrameNothingElseHoldsIsWrittenOverButAShownOneIsNot) {
    const auto first = bottomUp(3, 2, [](int x, int) { return 10 * x; });
    const auto second = bottomUp(3, 2, [](int x, int y) { return 100 + x + y; });
    QImage frame = frameOf(first, 3, 2);
    // The pixel storage's address, kept to tell whether the next conversion wrote into the same
    // buffer or allocated a new one.
    const uchar* storage = frame.constBits();
    ASSERT_TRUE(frameFromBottomUp(second.data(), 3, 2, frame));
    EXPECT_EQ(frame.constBits(), storage) << "the same image, written over";
    EXPECT_EQ(frame, frameOf(second, 3, 2));

    // Held by the window's picture: the picture keeps what it showed.
    const QImage shown = frame;
    // shown now shares frame's data implicitly, so this write has to detach frame into new
    // storage. Otherwise the picture already shown would change under the window.
    ASSERT_TRUE(frameFromBottomUp(first.data(), 3, 2, frame));
    EXPECT_EQ(shown, frameOf(second, 3, 2));
    EXPECT_EQ(frame, frameOf(first, 3, 2));
    // Another size: a new image.
    ASSERT_TRUE(frameFromBottomUp(first.data(), 2, 3, frame));
    EXPECT_EQ(frame.size(), QSize(2, 3));
}

TEST(QtMainWindowFrameTest, RefusesFramesItCannotHold) {
    const std::uint8_t pixel[4] = {};
    QImage kept(1, 1, QImage::Format_ARGB32_Premultiplied);
    // A recognisable colour, so the loop can show that every refused frame leaves the target as it
    // was.
    kept.fill(0xFF112233u);
    struct Case {
        const std::uint8_t* bytes;
        int width, height;
    };
    // Null bytes, zero width, negative height and each side one past kMaxFrameSide: all five must
    // be refused.
    const Case cases[] = {{nullptr, 1, 1},
                          {pixel, 0, 1},
                          {pixel, 1, -4},
                          {pixel, kMaxFrameSide + 1, 1},
                          {pixel, 1, kMaxFrameSide + 1}};
    for (const Case& c : cases) {
        EXPECT_FALSE(frameFromBottomUp(c.bytes, c.width, c.height, kept));
        EXPECT_EQ(kept.pixel(0, 0), 0xFF112233u);
    }
}

TEST(QtMainWindowFrameTest, PictureScalesByTheConstantAlphaOrCutsOpaque) {
    QImage frame(4, 1, QImage::Format_ARGB32_Premultiplied);
    frame.setPixel(0, 0, 0xFFFF8000u);  // opaque
    frame.setPixel(1, 0, 0x80402000u);  // half covered, premultiplied
    frame.setPixel(2, 0, 0x00000000u);  // transparent
    frame.setPixel(3, 0, 0x01010101u);

    // At full constant alpha the composited picture equals the frame.
    const QImage same = windowPicture(frame, 255, QtWindowTransparency::Composited);
    EXPECT_EQ(same, frame);

    const QImage translucent = windowPicture(frame, 160, QtWindowTransparency::Composited);
    EXPECT_EQ(translucent.pixel(0, 0), 0xA0A05000u);  // 255 -> 160, 128 -> 80
    // Premultiplied channels scale with the constant alpha. Alpha 0x80 becomes 128*160/255, which
    // is 80 (0x50); red 0x40 becomes 40 (0x28) and green 0x20 becomes 20 (0x14).
    EXPECT_EQ(translucent.pixel(1, 0), 0x50281400u);
    EXPECT_EQ(translucent.pixel(2, 0), 0x00000000u);
    // 1*160/255 is about 0.63 and would truncate to 0. The expected alpha of 1 keeps a faintly
    // covered pixel covered.
    EXPECT_EQ(qAlpha(translucent.pixel(3, 0)), 1);  // still covered

    // In the shaped mode the constant alpha of 160 is ignored and every pixel becomes opaque with
    // its straight colour. For example red 0x40 at alpha 0x80 becomes 0x80, and the pixel with
    // every channel at 1 becomes full white.
    const QImage shaped = windowPicture(frame, 160, QtWindowTransparency::Shaped);
    EXPECT_EQ(shaped.pixel(0, 0), 0xFFFF8000u);
    EXPECT_EQ(shaped.pixel(1, 0), 0xFF804000u);  // straight colour, opaque
    // Even a fully transparent pixel comes out opaque, as black.
    EXPECT_EQ(shaped.pixel(2, 0), 0xFF000000u);
    EXPECT_EQ(shaped.pixel(3, 0), 0xFFFFFFFFu);
}

TEST(QtMainWindowFrameTest, RegionHoldsExactlyThePixelsFromTheThreshold) {
    // A disc with a soft edge on transparency.
    const int size = 41;
    // Alpha is 255 within radius 12 and 0 beyond radius 18, with a linear ramp between. So each
    // threshold cuts at its own radius, and both are checked pixel by pixel.
    auto discAlpha = [](int x, int y) {
        const double distance = std::hypot(x - 20.0, y - 20.0);
        return distance <= 12.0 ? 255 : distance >= 18.0 ? 0 : int(255 * (18.0 - distance) / 6.0);
    };
    const QImage frame = frameOf(bottomUp(size, size, discAlpha), size, size);
    for (const int threshold : {kInputAlphaThreshold, kShapeAlphaThreshold}) {
        SCOPED_TRACE(threshold);
        const QRegion region = alphaRegion(frame, threshold);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                // Fatal, so one wrong pixel stops the sweep instead of reporting every pixel after
                // it.
                ASSERT_EQ(region.contains(QPoint(x, y)), discAlpha(x, y) >= threshold)
                    << x << "," << y;
            }
        }
        EXPECT_LT(region.rectCount(), size);  // rows with equal runs share a band
    }
    // Uniform alpha above the threshold gives one rectangle over the whole image, and all-zero
    // alpha gives an empty region.
    EXPECT_EQ(alphaRegion(frameOf(bottomUp(5, 7, [](int, int) { return 200; }), 5, 7), 1),
              QRegion(0, 0, 5, 7));
    EXPECT_TRUE(
        alphaRegion(frameOf(bottomUp(5, 7, [](int, int) { return 0; }), 5, 7), 1).isEmpty());
    // Several runs on a row, changing from row to row.
    const QImage stripes =
        frameOf(bottomUp(9, 4, [](int x, int y) { return (x + y) % 3 == 0 ? 9 : 0; }), 9, 4);
    // Diagonal stripes: each row has several runs of one pixel, shifted by one column per row, so
    // no two neighbouring rows share a band.
    const QRegion region = alphaRegion(stripes, 1);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 9; ++x) {
            EXPECT_EQ(region.contains(QPoint(x, y)), (x + y) % 3 == 0);
        }
    }
}

TEST(QtMainWindowFrameTest, SameAlphaIgnoresColourButNotSize) {
    const QImage a = frameOf(bottomUp(6, 3, [](int x, int) { return x * 40; }), 6, 3);
    QImage recoloured = a.copy();
    // The 0xFF000000 mask keeps the alpha byte while red, green and blue are replaced.
    recoloured.setPixel(2, 1, (recoloured.pixel(2, 1) & 0xFF000000u) | 0x000102u);
    EXPECT_TRUE(sameAlpha(a, recoloured));
    QImage changed = a.copy();
    // Alpha 1 replaces 200 at (5,2), so the coverage differs while nothing else matters.
    changed.setPixel(5, 2, 0x01000000u);
    EXPECT_FALSE(sameAlpha(a, changed));
    // The same pixels cut to a smaller size count as different, and so does a null image.
    EXPECT_FALSE(sameAlpha(a, a.copy(0, 0, 6, 2)));
    EXPECT_FALSE(sameAlpha(a, QImage()));
}

}  // namespace
}  // namespace plimbo::platform::qt
