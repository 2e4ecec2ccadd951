// The wave-format record that describes an MP3 stream, built from its first
// frame header, and the checks that find that header behind ID3v2 tags. The
// record tells the decoder the channel count and rate to produce.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace plimbo {

constexpr std::uint16_t kWaveFormatMpegLayer3 = 85;
constexpr std::uint16_t kMpegLayer3CodecDelay = 1393;

struct MpegLayer3Format {
    std::uint16_t formatTag = kWaveFormatMpegLayer3;
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSecond = 0;
    std::uint32_t averageBytesPerSecond = 0;  // bitrate in kbit/s * 1000 / 8
    std::uint16_t blockAlign = 1;
    std::uint16_t bitsPerSample = 0;
    std::uint16_t extraSize = 12;
    std::uint16_t id = 1;     // MPEG
    std::uint32_t flags = 0;  // 1: padding on, 2: padding off
    std::uint16_t blockSize = 0;
    std::uint16_t framesPerBlock = 1;
    std::uint16_t codecDelay = kMpegLayer3CodecDelay;

    friend bool operator==(const MpegLayer3Format&, const MpegLayer3Format&) = default;
};

// How far after the ID3v2 tags the first frame is looked for: tagging tools
// pad the tag area with zeros or leave junk behind it.
constexpr std::size_t kMpegFrameSearchBytes = 64 * 1024;

// True when `bytes` begins with an MPEG-1, MPEG-2 or MPEG-2.5 layer III frame
// header: 0xFF, then a byte of at least 0xE0 whose version bits (4-3) are 3,
// 2 or 0 and whose layer bits (2-1) are 1.
bool isMpegLayer3FrameHeader(std::span<const std::uint8_t> bytes);

// The record for the frame header at the start of `header` (at least 4
// bytes). Nothing for a header that fails isMpegLayer3FrameHeader or has the
// reserved sample-rate index 3. The free and reserved bitrate indexes (0, 15)
// give a record with bitrate 0, which the decoder refuses.
std::optional<MpegLayer3Format> mpegLayer3FormatFromHeader(std::span<const std::uint8_t> header);

// The length in bytes of the frame whose header starts `header` (144 or, for
// MPEG-2 and 2.5, 72 times bitrate / rate, plus the padding byte). Nothing for
// headers the record refuses and for the free and reserved bitrates.
std::optional<std::size_t> mpegLayer3FrameBytes(std::span<const std::uint8_t> header);

// The offset of the first frame header within the first kMpegFrameSearchBytes
// of `bytes` that is followed, one frame length later, by a header of the same
// version, layer and rate (a successor cut short by the end of `bytes`
// counts). A frame at offset 0 that reaches the end needs no successor, so a
// file of a single frame still loads. A header with a free or reserved bitrate
// is passed over. Nothing when no such header exists.
std::optional<std::size_t> findFirstMpegLayer3Frame(std::span<const std::uint8_t> bytes);

// The offset of the first byte after the ID3v2 tags at the start of `bytes`
// (0 without tags). Each tag is 10 header bytes plus the 28-bit size kept 7
// bits a byte in bytes 6..9. Nothing when a tag runs past the end.
std::optional<std::size_t> skipId3v2Tags(std::span<const std::uint8_t> bytes);

}  // namespace plimbo
