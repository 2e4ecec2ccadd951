#include "sound/MpegLayer3Format.h"

#include <array>

namespace plimbo {

namespace {

constexpr std::array<std::uint32_t, 3> kMpeg1Rates = {44100, 48000, 32000};
constexpr std::array<std::uint32_t, 3> kMpeg2Rates = {22050, 24000, 16000};
constexpr std::array<std::uint32_t, 16> kMpeg1Kbits = {0,   32,  40,  48,  56,  64,  80,  96,
                                                       112, 128, 160, 192, 224, 256, 320, 0};
constexpr std::array<std::uint32_t, 16> kMpeg2Kbits = {0,  8,  16, 24,  32,  40,  48,  56,
                                                       64, 80, 96, 112, 128, 144, 160, 0};
constexpr std::size_t kId3HeaderBytes = 10;

}  // namespace

bool isMpegLayer3FrameHeader(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] < 0xE0) {
        return false;
    }
    const unsigned version = (bytes[1] >> 3) & 3u;
    const unsigned layer = (bytes[1] >> 1) & 3u;
    return (version == 3 || version == 2) && layer == 1;
}

std::optional<MpegLayer3Format> mpegLayer3FormatFromHeader(std::span<const std::uint8_t> header) {
    if (!isMpegLayer3FrameHeader(header)) {
        return std::nullopt;
    }
    const bool mpeg1 = ((header[1] >> 3) & 3u) == 3;
    const unsigned bitrateIndex = header[2] >> 4;
    const unsigned rateIndex = (header[2] >> 2) & 3u;
    const bool padding = (header[2] & 0x02) != 0;
    if (rateIndex == 3) {
        return std::nullopt;
    }
    MpegLayer3Format format;
    format.channels = (header[3] >> 6) == 3 ? 1 : 2;
    format.samplesPerSecond = mpeg1 ? kMpeg1Rates[rateIndex] : kMpeg2Rates[rateIndex];
    const std::uint32_t kbits = mpeg1 ? kMpeg1Kbits[bitrateIndex] : kMpeg2Kbits[bitrateIndex];
    format.averageBytesPerSecond = kbits * 1000 / 8;
    format.flags = padding ? 1 : 2;
    // Layer III frames of MPEG-2 hold half as many samples, but the record
    // keeps the MPEG-1 factor for both versions.
    format.blockSize = static_cast<std::uint16_t>(144 * kbits * 1000 / format.samplesPerSecond +
                                                  (padding ? 1 : 0));
    return format;
}

std::optional<std::size_t> skipId3v2Tags(std::span<const std::uint8_t> bytes) {
    std::size_t offset = 0;
    while (bytes.size() - offset >= 3 && bytes[offset] == 'I' && bytes[offset + 1] == 'D' &&
           bytes[offset + 2] == '3') {
        if (bytes.size() - offset < kId3HeaderBytes) {
            return std::nullopt;
        }
        std::size_t size = 0;
        for (std::size_t i = 6; i < 10; ++i) {
            size = (size << 7) | (bytes[offset + i] & 0x7Fu);
        }
        size += kId3HeaderBytes;
        if (size > bytes.size() - offset) {
            return std::nullopt;
        }
        offset += size;
    }
    return offset;
}

}  // namespace plimbo
