#include "render/TgaReader.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace plimbo {
namespace {

// Slightly below 255/31 and 255/63, so the brightest 5- and 6-bit values give
// 254; existing characters were authored against exactly these colours.
constexpr double kFiveBitScale = 8.225799560546875;
constexpr double kSixBitScale = 4.047599792480469;

constexpr std::size_t kHeaderBytes = 18;
constexpr std::uint64_t kPixelsPerPacket = 128;

struct TgaHeader {
    int idLength = 0;
    int colorMapType = 0;
    int imageType = 0;
    int firstIndex = 0;
    int mapLength = 0;
    int entryBits = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    int depth = 0;
    int alphaBits = 0;
    int origin = 0;
};

int littleEndian16(const std::uint8_t* bytes) {
    return bytes[0] | (bytes[1] << 8);
}

TgaHeader parseHeader(const std::array<std::uint8_t, kHeaderBytes>& bytes) {
    TgaHeader header;
    header.idLength = bytes[0];
    header.colorMapType = bytes[1];
    header.imageType = bytes[2];
    header.firstIndex = littleEndian16(&bytes[3]);
    header.mapLength = littleEndian16(&bytes[5]);
    header.entryBits = bytes[7];
    header.width = littleEndian16(&bytes[12]);
    header.height = littleEndian16(&bytes[14]);
    header.depth = bytes[16];
    header.alphaBits = bytes[17] & 0x0F;
    header.origin = (bytes[17] >> 4) & 3;
    return header;
}

TgaReadResult malformed(std::string message) {
    return TgaReadResult::fail(TgaFailure::kMalformed, std::move(message));
}

std::uint32_t premultiplyChannel(std::uint32_t channel, std::uint32_t alpha) {
    return static_cast<std::uint32_t>(((channel / 255.0) * (alpha / 255.0)) * 255.0);
}

std::uint32_t scaleChannel(std::uint32_t value, double scale) {
    return static_cast<std::uint32_t>(value * scale);
}

// Reads one raw value of `bytes` bytes, little-endian; bytes past the fourth
// do not fit the 32-bit value and are dropped. Two-byte values are signed.
// False when the data ended inside the value.
bool readRawValue(TgaByteStream& stream, int bytes, std::uint32_t& value) {
    std::uint32_t gathered = 0;
    for (int i = 0; i < bytes; ++i) {
        const int byte = stream.next();
        if (byte < 0) {
            return false;
        }
        if (i < 4) {
            gathered |= static_cast<std::uint32_t>(byte) << (8 * i);
        }
    }
    if (bytes == 2) {
        gathered = static_cast<std::uint32_t>(static_cast<std::int16_t>(gathered));
    }
    value = gathered;
    return true;
}

// Hands out, for the pixels in file order, their index in the bottom-up
// image, so every origin gives the picture upright.
class PixelPlacer {
  public:
    PixelPlacer(std::int32_t width, std::int32_t height, int origin)
        : width_(width),
          height_(height),
          mirrored_((origin & 1) != 0),
          topDown_((origin & 2) != 0) {}

    std::size_t next() {
        const std::int32_t column = mirrored_ ? width_ - 1 - x_ : x_;
        const std::int32_t row = topDown_ ? height_ - 1 - y_ : y_;
        if (++x_ == width_) {
            x_ = 0;
            ++y_;
        }
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(column);
    }

  private:
    std::int32_t width_;
    std::int32_t height_;
    bool mirrored_;
    bool topDown_;
    std::int32_t x_ = 0;
    std::int32_t y_ = 0;
};

bool isGrey(int imageType) {
    return imageType == 3 || imageType == 11;
}

// Turns raw values into stored pixels: through the colour map for mapped
// images, through convertPixel otherwise.
class PixelSource {
  public:
    PixelSource(const TgaHeader& header, std::vector<std::uint32_t> convertedMap, bool mapped)
        : header_(header),
          map_(std::move(convertedMap)),
          mapped_(mapped),
          pixelBytes_(std::max(1, (header.depth + 7) / 8)) {}

    int pixelBytes() const { return pixelBytes_; }

    // The next pixel of the stream. A pixel cut short by the end of the data,
    // and an index outside the colour map, give transparent black.
    std::uint32_t next(TgaByteStream& stream) const {
        std::uint32_t raw = 0;
        if (!readRawValue(stream, pixelBytes_, raw)) {
            return 0;
        }
        if (!mapped_) {
            return isGrey(header_.imageType)
                       ? convertGreyPixel(header_.depth, raw, header_.alphaBits)
                       : convertPixel(header_.depth, raw, header_.alphaBits);
        }
        // Two-byte indices are signed, so 32768 and above fall outside.
        const std::int64_t value = pixelBytes_ == 2
                                       ? static_cast<std::int64_t>(static_cast<std::int32_t>(raw))
                                       : static_cast<std::int64_t>(raw);
        const std::int64_t entry = value - header_.firstIndex;
        if (entry < 0 || entry >= static_cast<std::int64_t>(map_.size())) {
            return 0;
        }
        return map_[static_cast<std::size_t>(entry)];
    }

  private:
    TgaHeader header_;
    std::vector<std::uint32_t> map_;
    bool mapped_;
    int pixelBytes_;
};

bool isRunLength(int imageType) {
    return imageType >= 9;
}

}  // namespace

std::uint32_t convertPixel(int bits, std::uint32_t raw, int alphaBits) {
    std::uint32_t argb = raw;
    if (bits == 15 || (bits == 16 && alphaBits == 1)) {
        // The attribute bit is not an alpha channel here.
        argb = 0xFF000000u | scaleChannel((raw >> 10) & 31, kFiveBitScale) << 16 |
               scaleChannel((raw >> 5) & 31, kFiveBitScale) << 8 |
               scaleChannel(raw & 31, kFiveBitScale);
    } else if (bits == 16) {
        argb = 0xFF000000u | scaleChannel((raw >> 11) & 31, kFiveBitScale) << 16 |
               scaleChannel((raw >> 5) & 63, kSixBitScale) << 8 |
               scaleChannel(raw & 31, kFiveBitScale);
    } else if (bits == 24 || (bits == 32 && alphaBits == 0)) {
        argb = raw | 0xFF000000u;
    }
    // Other counts keep the value as it is, so the alpha byte is usually 0
    // and the pixel ends up transparent black. Grey images do not come here
    // with 8 bits, or with 16 bits and 8 attribute bits (convertGreyPixel).
    const std::uint32_t alpha = argb >> 24;
    return packRgba(premultiplyChannel((argb >> 16) & 0xFF, alpha),
                    premultiplyChannel((argb >> 8) & 0xFF, alpha),
                    premultiplyChannel(argb & 0xFF, alpha), alpha);
}

std::uint32_t convertGreyPixel(int bits, std::uint32_t raw, int alphaBits) {
    if (bits == 8) {
        const std::uint32_t grey = raw & 0xFF;
        return packRgba(grey, grey, grey, 255);
    }
    if (bits == 16 && alphaBits == 8) {
        // Grey in the low byte, alpha in the high byte, as image editors
        // write grey-with-alpha images.
        const std::uint32_t grey = raw & 0xFF;
        const std::uint32_t alpha = (raw >> 8) & 0xFF;
        const std::uint32_t shade = premultiplyChannel(grey, alpha);
        return packRgba(shade, shade, shade, alpha);
    }
    return convertPixel(bits, raw, alphaBits);
}

TgaReadResult readTgaFromStream(TgaByteStream& stream) {
    std::array<std::uint8_t, kHeaderBytes> headerBytes{};
    const std::uint64_t available = stream.remaining();
    if (!stream.read(headerBytes)) {
        return malformed("the header is cut short (" + std::to_string(available) + " of " +
                         std::to_string(kHeaderBytes) + " bytes)");
    }
    const TgaHeader header = parseHeader(headerBytes);
    const std::string size = std::to_string(header.width) + " x " + std::to_string(header.height);
    if (header.width == 0 || header.height == 0) {
        return malformed("the image has no pixels (" + size + ")");
    }
    if (header.width > kMaxTgaSide || header.height > kMaxTgaSide) {
        return malformed("the image is " + size + ", larger than the " +
                         std::to_string(kMaxTgaSide) + " x " + std::to_string(kMaxTgaSide) +
                         " accepted");
    }
    stream.skip(static_cast<std::uint64_t>(header.idLength));
    const int type = header.imageType;
    if (type == 0) {
        return malformed("image type 0 holds no image");
    }
    if (!(type >= 1 && type <= 3) && !(type >= 9 && type <= 11)) {
        return malformed("unsupported image type " + std::to_string(type));
    }

    // True-colour images may carry a colour map their pixels do not use; only
    // the colour-mapped types index it.
    const bool mapped = header.colorMapType != 0 && (type == 1 || type == 9);
    std::vector<std::uint32_t> convertedMap;
    if (header.colorMapType != 0) {
        if (isGrey(type)) {
            return malformed("a grey image (type " + std::to_string(type) +
                             ") cannot have a colour map");
        }
        const int entryBytes = (header.entryBits + 7) / 8;
        const std::uint64_t mapBytes = static_cast<std::uint64_t>(header.mapLength) * entryBytes;
        if (!mapped) {
            stream.skip(mapBytes);
        } else {
            const int bits = header.entryBits;
            if (bits != 15 && bits != 16 && bits != 24 && bits != 32) {
                return malformed("unsupported colour-map entry size of " + std::to_string(bits) +
                                 " bits");
            }
            if (mapBytes > stream.remaining()) {
                return malformed("the colour map is cut short");
            }
            convertedMap.resize(static_cast<std::size_t>(header.mapLength));
            for (std::uint32_t& entry : convertedMap) {
                std::uint32_t raw = 0;
                for (int i = 0; i < entryBytes; ++i) {
                    const int byte = stream.next();
                    if (byte < 0) {
                        return malformed("the colour map is cut short");
                    }
                    raw |= static_cast<std::uint32_t>(byte) << (8 * i);
                }
                entry = convertPixel(bits, raw, header.alphaBits);
            }
        }
    }

    const PixelSource source(header, std::move(convertedMap), mapped);
    const std::uint64_t pixelCount =
        static_cast<std::uint64_t>(header.width) * static_cast<std::uint64_t>(header.height);
    const auto pixelBytes = static_cast<std::uint64_t>(source.pixelBytes());
    const std::uint64_t left = stream.remaining();
    if (!isRunLength(type) && pixelCount * pixelBytes > left) {
        return malformed("the pixel data is cut short (" + std::to_string(pixelCount * pixelBytes) +
                         " bytes needed for " + size + ", " + std::to_string(left) + " present)");
    }
    // Each packet of 1 + pixelBytes bytes gives at most 128 pixels; a header
    // that promises more than that is refused before anything is allocated.
    const std::uint64_t packets = (left + pixelBytes) / (1 + pixelBytes);
    if (isRunLength(type) && pixelCount > packets * kPixelsPerPacket) {
        return malformed("the run-length data (" + std::to_string(left) +
                         " bytes) cannot hold the " + size + " pixels");
    }

    TextureImage image;
    image.width = header.width;
    image.height = header.height;
    image.pixels.assign(static_cast<std::size_t>(pixelCount), 0);
    PixelPlacer placer(header.width, header.height, header.origin);
    if (!isRunLength(type)) {
        for (std::uint64_t p = 0; p < pixelCount; ++p) {
            image.pixels[placer.next()] = source.next(stream);
        }
    } else {
        std::uint64_t p = 0;
        while (p < pixelCount) {
            int packet = stream.next();
            if (packet < 0) {
                packet = 1;  // a header that cannot be read counts as 1
            }
            const std::uint64_t count = static_cast<std::uint64_t>(packet & 0x7F) + 1;
            if ((packet & 0x80) != 0) {
                const std::uint32_t pixel = source.next(stream);
                for (std::uint64_t k = 0; k < count && p < pixelCount; ++k, ++p) {
                    image.pixels[placer.next()] = pixel;
                }
            } else {
                // Pixels past width x height are dropped.
                for (std::uint64_t k = 0; k < count && p < pixelCount; ++k, ++p) {
                    image.pixels[placer.next()] = source.next(stream);
                }
            }
            if (stream.remaining() == 0) {
                // Every later packet would read as pixels cut short: the rest
                // stays transparent black, as the buffer already holds.
                break;
            }
        }
    }
    TgaReadResult result;
    result.image = std::move(image);
    return result;
}

TgaReadResult readTgaFromMemory(std::span<const std::uint8_t> bytes) {
    TgaByteStream stream(bytes);
    return readTgaFromStream(stream);
}

TgaReadResult readTga(const std::string& path) {
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        return TgaReadResult::fail(
            TgaFailure::kCannotOpen,
            "cannot open (" + std::error_code(errno, std::generic_category()).message() + ")");
    }
    struct stat status {};
    if (fstat(fileno(file.get()), &status) != 0 || !S_ISREG(status.st_mode)) {
        return TgaReadResult::fail(TgaFailure::kCannotOpen, "not a regular file");
    }
    TgaByteStream stream(file.get(), static_cast<std::uint64_t>(status.st_size));
    return readTgaFromStream(stream);
}

}  // namespace plimbo
