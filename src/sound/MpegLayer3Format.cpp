/*
 * Reads the four-byte MPEG audio frame header. The version bits choose the sample-rate table and
 * the bitrate table, where MPEG-1 has its own table and MPEG-2 and 2.5 share one. From these come
 * the wave-format record and the frame length. The frame search scans for 0xFF bytes whose header
 * yields a length and checks for a matching header one frame later. Callers skip ID3v2 tags first,
 * then search, then build the record from the header that was found.
 */
#include "sound/MpegLayer3Format.h"

#include <algorithm>
#include <array>

namespace plimbo {

namespace {

// Indexed by the rate index 0..2; index 3 is refused before any lookup.
constexpr std::array<std::uint32_t, 3> kMpeg1Rates = {44100, 48000, 32000};
constexpr std::array<std::uint32_t, 3> kMpeg2Rates = {22050, 24000, 16000};
constexpr std::array<std::uint32_t, 3> kMpeg25Rates = {11025, 12000, 8000};
// Indexed by the header's high nibble; the free (0) and reserved (15) indexes give 0.
constexpr std::array<std::uint32_t, 16> kMpeg1Kbits = {0,   32,  40,  48,  56,  64,  80,  96,
                                                       112, 128, 160, 192, 224, 256, 320, 0};
constexpr std::array<std::uint32_t, 16> kMpeg2Kbits = {0,  8,  16, 24,  32,  40,  48,  56,
                                                       64, 80, 96, 112, 128, 144, 160, 0};
constexpr std::size_t kId3HeaderBytes = 10;
// Version value 1 is the reserved one, and isMpegLayer3FrameHeader turns it away.
constexpr unsigned kVersionMpeg1 = 3;
constexpr unsigned kVersionMpeg2 = 2;
constexpr unsigned kVersionMpeg25 = 0;

unsigned versionBits(std::span<const std::uint8_t> header) {
    return (header[1] >> 3) & 3u;
}

std::uint32_t sampleRate(unsigned version, unsigned rateIndex) {
    if (version == kVersionMpeg1) {
        return kMpeg1Rates[rateIndex];
    }
    // Callers have already passed isMpegLayer3FrameHeader, so any version that is not 3 or 2 here
    // is 0 (MPEG-2.5).
    return version == kVersionMpeg2 ? kMpeg2Rates[rateIndex] : kMpeg25Rates[rateIndex];
}

// Two headers belong to one stream when version, layer and sample rate agree.
bool sameStream(std::span<const std::uint8_t> first, std::span<const std::uint8_t> second) {
    // Comparing all of byte 1 also requires the same protection bit; mask 0x0C keeps the two
    // rate-index bits of byte 2.
    return first[1] == second[1] && ((first[2] ^ second[2]) & 0x0C) == 0;
}

}  // namespace

bool isMpegLayer3FrameHeader(std::span<const std::uint8_t> bytes) {
    // A second byte of at least 0xE0 has the top three frame-sync bits set.
    if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] < 0xE0) {
        return false;
    }
    const unsigned version = (bytes[1] >> 3) & 3u;
    const unsigned layer = (bytes[1] >> 1) & 3u;
    return (version == kVersionMpeg1 || version == kVersionMpeg2 || version == kVersionMpeg25) &&
           layer == 1;
}

std::optional<MpegLayer3Format> mpegLayer3FormatFromHeader(std::span<const std::uint8_t> header) {
    if (!isMpegLayer3FrameHeader(header)) {
        return std::nullopt;
    }
    const unsigned version = versionBits(header);
    const bool mpeg1 = version == kVersionMpeg1;
    const unsigned bitrateIndex = header[2] >> 4;
    const unsigned rateIndex = (header[2] >> 2) & 3u;
    const bool padding = (header[2] & 0x02) != 0;
    if (rateIndex == 3) {
        return std::nullopt;
    }
    MpegLayer3Format format;
    // Channel mode 3 is single channel; the other three modes all count as two channels.
    format.channels = (header[3] >> 6) == 3 ? 1 : 2;
    format.samplesPerSecond = sampleRate(version, rateIndex);
    const std::uint32_t kbits = mpeg1 ? kMpeg1Kbits[bitrateIndex] : kMpeg2Kbits[bitrateIndex];
    // 128 kbit/s gives 128 * 1000 / 8 = 16000 bytes per second.
    format.averageBytesPerSecond = kbits * 1000 / 8;
    format.flags = padding ? 1 : 2;
    // Layer III frames of MPEG-2 and 2.5 hold half as many samples, but the
    // record keeps the MPEG-1 factor for every version.
    format.blockSize = static_cast<std::uint16_t>(144 * kbits * 1000 / format.samplesPerSecond +
                                                  (padding ? 1 : 0));
    return format;
}

std::optional<std::size_t> mpegLayer3FrameBytes(std::span<const std::uint8_t> header) {
    const std::optional<MpegLayer3Format> format = mpegLayer3FormatFromHeader(header);
    if (!format || format->averageBytesPerSecond == 0) {
        return std::nullopt;
    }
    const std::uint32_t bitsPerSecond = format->averageBytesPerSecond * 8;
    // Multiplying by 8 recovers kbits * 1000 exactly. MPEG-2 at 64 kbit/s and 22050 Hz gives 72 *
    // 64000 / 22050 = 208.
    const std::uint32_t factor = versionBits(header) == kVersionMpeg1 ? 144 : 72;
    return static_cast<std::size_t>(factor * bitsPerSecond / format->samplesPerSecond +
                                    ((header[2] & 0x02) != 0 ? 1 : 0));
}

std::optional<std::size_t> findFirstMpegLayer3Frame(std::span<const std::uint8_t> bytes) {
    // Only start offsets are bounded; a frame and its successor may lie past the limit.
    const std::size_t limit = std::min(bytes.size(), kMpegFrameSearchBytes);
    for (std::size_t offset = 0; offset < limit; ++offset) {
        if (bytes[offset] != 0xFF) {
            continue;
        }
        const std::span<const std::uint8_t> header = bytes.subspan(offset);
        const std::optional<std::size_t> length = mpegLayer3FrameBytes(header);
        if (!length) {
            continue;
        }
        // A frame that reaches the end of the data has no successor to check:
        // taken right at the start, where a header was always expected, and
        // passed over elsewhere, where it is more likely junk.
        if (*length >= header.size()) {
            if (offset == 0) {
                return offset;
            }
            continue;
        }
        const std::span<const std::uint8_t> next = header.subspan(*length);
        // Fewer than four bytes after the frame count as a successor cut short by the end, so the
        // frame is accepted.
        if (next.size() < 4 || (mpegLayer3FrameBytes(next) && sameStream(header, next))) {
            return offset;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> skipId3v2Tags(std::span<const std::uint8_t> bytes) {
    std::size_t offset = 0;
    // Loops so that several tags in a row are all skipped.
    while (bytes.size() - offset >= 3 && bytes[offset] == 'I' && bytes[offset + 1] == 'D' &&
           bytes[offset + 2] == '3') {
        if (bytes.size() - offset < kId3HeaderBytes) {
            return std::nullopt;
        }
        std::size_t size = 0;
        for (std::size_t i = 6; i < 10; ++i) {
            // Each size byte gives 7 bits: bytes 00 00 02 01 give 2 << 7 | 1 = 257, and with the
            // header 267.
            size = (size << 7) | (bytes[offset + i] & 0x7Fu);
        }
        size += kId3HeaderBytes;
        // At most 2^28 + 10, so this cannot overflow, and it is checked against the bytes left
        // from this tag.
        if (size > bytes.size() - offset) {
            return std::nullopt;
        }
        offset += size;
    }
    return offset;
}

}  // namespace plimbo
