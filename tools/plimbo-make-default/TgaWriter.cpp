/*
 * Encodes an Image as TGA bytes in one of two layouts, both starting with the 18-byte header from
 * header() and using pixels converted by bgra(). The first is run-length true colour (image type
 * 10, 32 bits, descriptor 0x08 for 8 alpha bits, bottom-left origin), written from row 0 upward.
 * The second is uncompressed true colour (type 2, 24 bits, descriptor 0x20 for top-left origin),
 * written from the last row down with alpha dropped.
 */
#include "TgaWriter.h"

#include <cassert>

namespace plimbo::makedefault {

namespace {

std::string header(int imageType, int width, int height, int depth, int descriptor) {
    // A zeroed header means no image ID and no colour map. Width and height are stored as 16-bit
    // little-endian values.
    std::string h(18, '\0');
    h[2] = static_cast<char>(imageType);
    h[12] = static_cast<char>(width & 0xFF);
    h[13] = static_cast<char>(width >> 8);
    h[14] = static_cast<char>(height & 0xFF);
    h[15] = static_cast<char>(height >> 8);
    h[16] = static_cast<char>(depth);
    h[17] = static_cast<char>(descriptor);
    return h;
}

// TGA's byte order is blue, green, red, alpha.
std::string bgra(const Rgba& p) {
    return {static_cast<char>(toByte(p[2])), static_cast<char>(toByte(p[1])),
            static_cast<char>(toByte(p[0])), static_cast<char>(toByte(p[3]))};
}

}  // namespace

std::string encodeTgaRle32(const Image& image) {
    assert(image.width > 0 && image.height > 0);
    std::string out = header(10, image.width, image.height, 32, 0x08);
    // Packets never cross a row, as the format recommends.
    for (int y = 0; y < image.height; ++y) {
        int x = 0;
        while (x < image.width) {
            const std::string pixel = bgra(image.at(x, y));
            int run = 1;
            // A run grows while the next pixel's bytes are equal, stopping at the row end or at
            // 128 pixels, the most one packet can count.
            while (x + run < image.width && run < 128 && bgra(image.at(x + run, y)) == pixel) {
                ++run;
            }
            if (run > 1) {
                // A run packet is the high bit plus count − 1, then one pixel. Five equal pixels
                // give 0x84.
                out.push_back(static_cast<char>(0x80 | (run - 1)));
                out += pixel;
                x += run;
                continue;
            }
            // A raw packet up to the next run of at least two equal pixels.
            int count = 1;
            // A raw packet stops before two equal neighbours so they can start a run. For pixels A
            // B C C, this gives a raw packet 0x01 A B, then a run packet 0x81 C.
            while (x + count < image.width && count < 128) {
                if (x + count + 1 < image.width &&
                    bgra(image.at(x + count, y)) == bgra(image.at(x + count + 1, y))) {
                    break;
                }
                ++count;
            }
            // Without the high bit, the header byte is count − 1 of a raw packet, followed by that
            // many pixels.
            out.push_back(static_cast<char>(count - 1));
            for (int i = 0; i < count; ++i) {
                out += bgra(image.at(x + i, y));
            }
            x += count;
        }
    }
    return out;
}

std::string encodeTga24TopDown(const Image& image) {
    std::string out = header(2, image.width, image.height, 24, 0x20);
    for (int y = image.height - 1; y >= 0; --y) {
        for (int x = 0; x < image.width; ++x) {
            const std::string p = bgra(image.at(x, y));
            // Keeps the blue, green and red bytes and drops alpha.
            out.append(p, 0, 3);
        }
    }
    return out;
}

}  // namespace plimbo::makedefault
