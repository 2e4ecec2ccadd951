/*
 * Turns the renderer's frames into what the character's window needs: a top-down premultiplied
 * image reused across frames, the picture painted for the current transparency mode, the region of
 * pixels whose alpha reaches a threshold, and an alpha-only comparison that decides whether that
 * region must be rebuilt. Pixels are read as bytes blue, green, red, alpha, which the
 * static_assert ties to little-endian machines. Regions are built from per-row runs of passing
 * pixels, with consecutive identical rows merged into one band.
 */
#include "platform/qt/QtMainWindowFrame.h"

#include <QRect>

#include <array>
#include <bit>
#include <cstring>
#include <vector>

namespace plimbo::platform::qt {
namespace {

static_assert(std::endian::native == std::endian::little,
              "Format_ARGB32 pixels are read as bytes blue, green, red, alpha");

// Byte offsets inside one pixel of Format_ARGB32(_Premultiplied) on a
// little-endian machine: blue, green, red, alpha.
constexpr int kAlpha = 3;

// Multiplies by factor/255 rounded to nearest: 200 at factor 128 gives (25600 + 127) / 255 = 100.
std::uint8_t scaled(std::uint8_t value, std::uint8_t factor) {
    return static_cast<std::uint8_t>((value * factor + 127) / 255);
}

// Divides by alpha rounded to nearest, clamped when a value exceeds its alpha; alpha 0 gives
// black. Example: 64 at alpha 128 gives (16320 + 64) / 128 = 128.
std::uint8_t unpremultiplied(std::uint8_t value, std::uint8_t alpha) {
    if (alpha == 0) {
        return 0;
    }
    const int straight = (value * 255 + alpha / 2) / alpha;
    return static_cast<std::uint8_t>(straight > 255 ? 255 : straight);
}

struct Run {
    int left;
    int right;  // exclusive
    bool operator==(const Run&) const = default;
};

// Fills runs with half-open spans of pixels whose alpha is at least threshold: alphas 0, 200, 200,
// 0, 255 at 128 give {1, 3} and {4, 5}; an all-transparent row gives none.
void runsOfRow(const std::uint8_t* row, int width, int threshold, std::vector<Run>& runs) {
    runs.clear();
    int x = 0;
    while (x < width) {
        while (x < width && row[x * 4 + kAlpha] < threshold) {
            ++x;
        }
        const int left = x;
        while (x < width && row[x * 4 + kAlpha] >= threshold) {
            ++x;
        }
        // After the last run the first inner loop can reach width with no pixels passed, so that
        // empty span is dropped.
        if (x > left) {
            runs.push_back({left, x});
        }
    }
}

}  // namespace

bool frameFromBottomUp(const std::uint8_t* bgraBottomUp, int width, int height, QImage& out) {
    if (bgraBottomUp == nullptr || width < 1 || height < 1 || width > kMaxFrameSide ||
        height > kMaxFrameSide) {
        return false;
    }
    // An image of the right size that nothing else holds is written over:
    // a new one per frame would cost the allocator, and the kernel its
    // page faults, at every frame. A shared one detaches on its own.
    if (out.width() != width || out.height() != height ||
        out.format() != QImage::Format_ARGB32_Premultiplied) {
        QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
        // A failed allocation yields a null image; out keeps its previous contents.
        if (image.isNull()) {
            return false;
        }
        out = std::move(image);
    }
    const auto rowBytes = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        // Output row y comes from source row height - 1 - y, so the last row in memory becomes the
        // image's top.
        const std::uint8_t* source =
            bgraBottomUp + static_cast<std::size_t>(height - 1 - y) * rowBytes;
        std::memcpy(out.scanLine(y), source, rowBytes);
    }
    return true;
}

QImage windowPicture(const QImage& frame, std::uint8_t constantAlpha, QtWindowTransparency mode) {
    if (frame.isNull()) {
        return frame;
    }
    // The writes through scanLine below detach this image, leaving the caller's frame as it was.
    QImage picture = frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (mode == QtWindowTransparency::Composited && constantAlpha == 255) {
        return picture;
    }
    const int width = picture.width();
    if (mode == QtWindowTransparency::Composited) {
        // The same scale applied to every byte, alpha included, keeps the pixels premultiplied.
        std::array<std::uint8_t, 256> table;
        for (int value = 0; value < 256; ++value) {
            table[value] = scaled(static_cast<std::uint8_t>(value), constantAlpha);
        }
        for (int y = 0; y < picture.height(); ++y) {
            std::uint8_t* byte = picture.scanLine(y);
            for (int i = 0; i < width * 4; ++i) {
                byte[i] = table[byte[i]];
            }
        }
        return picture;
    }
    // Every pixel ends up opaque in its straight colour; an alpha-0 pixel becomes opaque black,
    // which lies outside the shape's cut.
    for (int y = 0; y < picture.height(); ++y) {
        std::uint8_t* pixel = picture.scanLine(y);
        for (int x = 0; x < width; ++x, pixel += 4) {
            const std::uint8_t alpha = pixel[kAlpha];
            for (int channel = 0; channel < 3; ++channel) {
                pixel[channel] = unpremultiplied(pixel[channel], alpha);
            }
            pixel[kAlpha] = 255;
        }
    }
    return picture;
}

QRegion alphaRegion(const QImage& frame, int threshold) {
    if (frame.isNull()) {
        return QRegion();
    }
    // Both 32-bit ARGB layouts are read in place, with alpha in byte 3; other formats are
    // converted first.
    const QImage image = frame.format() == QImage::Format_ARGB32_Premultiplied ||
                                 frame.format() == QImage::Format_ARGB32
                             ? frame
                             : frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    std::vector<QRect> rects;
    std::vector<Run> band;
    std::vector<Run> row;
    int bandTop = 0;
    // One rectangle per run of the current band, covering rows bandTop to bottom - 1, since
    // QRect's corner points are inclusive.
    auto closeBand = [&](int bottom) {
        for (const Run& run : band) {
            rects.emplace_back(QPoint(run.left, bandTop), QPoint(run.right - 1, bottom - 1));
        }
    };
    for (int y = 0; y < image.height(); ++y) {
        runsOfRow(image.constScanLine(y), image.width(), threshold, row);
        // Rows with the same runs extend one band: ten rows all passing at x 2..5 become the
        // single rectangle (2, 0) to (5, 9).
        if (row != band) {
            closeBand(y);
            band.swap(row);
            bandTop = y;
        }
    }
    // Closes the last band at the image's bottom; the first row's closeBand(0) adds nothing, as
    // band starts empty.
    closeBand(image.height());
    QRegion region;
    // An all-transparent frame gives no rectangles and so an empty region.
    if (!rects.empty()) {
        region.setRects(rects.data(), static_cast<int>(rects.size()));
    }
    return region;
}

bool sameAlpha(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.format() != b.format()) {
        return false;
    }
    // Other depths are compared whole, colours included.
    if (a.depth() != 32) {
        return a == b;
    }
    // Whole pixels masked to their alpha: the loop vectorises.
    for (int y = 0; y < a.height(); ++y) {
        const auto* rowA = reinterpret_cast<const std::uint32_t*>(a.constScanLine(y));
        const auto* rowB = reinterpret_cast<const std::uint32_t*>(b.constScanLine(y));
        std::uint32_t differs = 0;
        for (int x = 0; x < a.width(); ++x) {
            // The XOR keeps the bits that differ and the mask keeps the top byte, which in this
            // little-endian layout is byte 3, the alpha.
            differs |= (rowA[x] ^ rowB[x]) & 0xFF000000u;
        }
        if (differs != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace plimbo::platform::qt
