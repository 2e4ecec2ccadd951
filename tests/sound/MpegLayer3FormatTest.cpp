/*
 * Checks the MPEG layer III helpers against hand-built four-byte frame headers. One part covers
 * the format record built from a header, the headers refused outright, and the frame length a
 * header implies. Another part covers finding the first frame, which must be confirmed by a second
 * header exactly one frame length further on, and measuring the ID3v2 tags that may come before
 * it. Each test walks a table of labelled cases, so a failure names the header that caused it.
 */
#include "sound/MpegLayer3Format.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "SoundTestFiles.h"

namespace plimbo {
namespace {

using testing::Bytes;

// Expected record fields for one header; bytesPerSecond is the bitrate over 8, e.g. 128000 / 8 =
// 16000.
struct HeaderCase {
    const char* what;
    std::array<std::uint8_t, 4> header;
    std::uint16_t channels;
    std::uint32_t rate;
    std::uint32_t bytesPerSecond;
    std::uint32_t flags;
    std::uint16_t blockSize;
};

TEST(MpegLayer3Format, RecordFromFrameHeader) {
    // blockSize is 144 * bitrate / rate rounded down, plus one when padded: 144 * 128000 / 44100 =
    // 417.96 gives 417, the padded header 418. flags is 1 in each padded case and 2 in the others.
    const HeaderCase cases[] = {
        {"MPEG-1 128k 44.1k mono", {0xFF, 0xFB, 0x90, 0xC0}, 1, 44100, 16000, 2, 417},
        {"same with padding", {0xFF, 0xFB, 0x92, 0xC4}, 1, 44100, 16000, 1, 418},
        {"MPEG-1 320k 48k stereo", {0xFF, 0xFA, 0xE4, 0x00}, 2, 48000, 40000, 2, 960},
        {"MPEG-1 32k 32k joint stereo", {0xFF, 0xFB, 0x18, 0x40}, 2, 32000, 4000, 2, 144},
        // MPEG-2 keeps the factor 144: 144 * 64000 / 22050 = 417.
        {"MPEG-2 64k 22.05k mono", {0xFF, 0xF3, 0x80, 0xC0}, 1, 22050, 8000, 2, 417},
        {"MPEG-2 8k 16k dual", {0xFF, 0xF2, 0x1A, 0x80}, 2, 16000, 1000, 1, 73},
        {"MPEG-2.5 8k 8k mono", {0xFF, 0xE3, 0x18, 0xC4}, 1, 8000, 1000, 2, 144},
        {"MPEG-2.5 32k 11.025k stereo", {0xFF, 0xE3, 0x40, 0x44}, 2, 11025, 4000, 2, 417},
        {"MPEG-2.5 16k 12k padded", {0xFF, 0xE2, 0x26, 0xC4}, 1, 12000, 2000, 1, 193},
    };
    // Only channels, rate, byte rate, flags and blockSize vary between cases; every other field is
    // expected to be the same for all headers.
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto format = mpegLayer3FormatFromHeader(c.header);
        ASSERT_TRUE(format.has_value());
        EXPECT_EQ(format->formatTag, 85);
        EXPECT_EQ(format->channels, c.channels);
        EXPECT_EQ(format->samplesPerSecond, c.rate);
        EXPECT_EQ(format->averageBytesPerSecond, c.bytesPerSecond);
        EXPECT_EQ(format->flags, c.flags);
        EXPECT_EQ(format->blockSize, c.blockSize);
        EXPECT_EQ(format->blockAlign, 1);
        EXPECT_EQ(format->bitsPerSample, 0);
        EXPECT_EQ(format->extraSize, 12);
        EXPECT_EQ(format->id, 1);
        EXPECT_EQ(format->framesPerBlock, 1);
        EXPECT_EQ(format->codecDelay, 1393);
    }
}

TEST(MpegLayer3Format, RefusedHeaders) {
    const std::pair<const char*, std::array<std::uint8_t, 4>> cases[] = {
        {"reserved sample-rate index 3", {0xFF, 0xFB, 0x9C, 0xC0}},
        {"first byte not 255", {0xFE, 0xFB, 0x90, 0xC0}},
        {"second byte below 224", {0xFF, 0xDB, 0x90, 0xC0}},
        {"reserved version", {0xFF, 0xEB, 0x90, 0xC0}},
        {"layer II", {0xFF, 0xFD, 0x90, 0xC0}},
        {"layer I", {0xFF, 0xFF, 0x90, 0xC0}},
    };
    for (const auto& [what, header] : cases) {
        EXPECT_FALSE(mpegLayer3FormatFromHeader(header).has_value()) << what;
    }
    // Three bytes that begin like the accepted MPEG-1 header are still not a header.
    const std::array<std::uint8_t, 3> shortHeader = {0xFF, 0xFB, 0x90};
    EXPECT_FALSE(isMpegLayer3FrameHeader(shortHeader));
}

TEST(MpegLayer3Format, FrameLengthsOfEveryVersion) {
    // Unlike blockSize above, the real frame length uses 72 for MPEG-2 and 2.5. So the MPEG-2 64k
    // header gives 208 here but a blockSize of 417, and 72 * 16000 / 12000 = 96 plus padding gives
    // 97.
    const std::pair<std::array<std::uint8_t, 4>, std::size_t> cases[] = {
        {{0xFF, 0xFB, 0x90, 0xC0}, 417},  // MPEG-1 128k 44.1k: 144 * 128000 / 44100
        {{0xFF, 0xFB, 0x92, 0xC0}, 418},  // padded
        {{0xFF, 0xF3, 0x80, 0xC0}, 208},  // MPEG-2 64k 22.05k: 72 * 64000 / 22050
        {{0xFF, 0xE3, 0x18, 0xC4}, 72},   // MPEG-2.5 8k 8k
        {{0xFF, 0xE3, 0x26, 0xC4}, 97},   // MPEG-2.5 16k 12k padded
    };
    for (const auto& [header, length] : cases) {
        EXPECT_EQ(mpegLayer3FrameBytes(header), std::optional<std::size_t>(length))
            << std::hex << int{header[1]} << " " << int{header[2]};
    }
    // No length comes from free or reserved bitrates or from the reserved rate index, though the
    // first two still yield a format record (see FreeAndReservedBitratesGiveZeroRate).
    for (const std::uint8_t byte2 : {0x00, 0xF0, 0x9C}) {
        const std::array<std::uint8_t, 4> header = {0xFF, 0xFB, byte2, 0xC0};
        EXPECT_FALSE(mpegLayer3FrameBytes(header).has_value()) << int{byte2};
    }
}

TEST(MpegLayer3Format, FirstFrameIsOneFollowedByAnother) {
    // Two MPEG-2.5 8 kHz frames of 72 bytes.
    testing::Bytes frames(144, 0x55);
    // Both frames carry the same header, so the one at 0 is confirmed by the one at 72.
    for (const std::size_t at : {0u, 72u}) {
        frames[at] = 0xFF, frames[at + 1] = 0xE3, frames[at + 2] = 0x18, frames[at + 3] = 0xC4;
    }
    // Its header implies a 417-byte frame, so no successor ever confirms it.
    const testing::Bytes lone = {0xFF, 0xFB, 0x90, 0xC0, 0, 0, 0, 0};  // no frame 417 bytes on
    struct Case {
        const char* what;
        testing::Bytes bytes;
        std::optional<std::size_t> expected;
    };
    // Behind an unconfirmed header the answer is 2 zeros plus the 8 bytes of lone, which is 10. A
    // frame with no successor counts only at offset 0; the same frame 3 bytes in gives nullopt.
    const Case cases[] = {
        {"at the start", frames, 0},
        {"behind zeros", testing::concat({testing::Bytes(10, 0), frames}), 10},
        {"behind an unconfirmed header", testing::concat({testing::Bytes(2, 0), lone, frames}), 10},
        {"a single frame at the start", testing::Bytes(frames.begin(), frames.begin() + 72), 0},
        {"a single frame behind zeros",
         testing::concat(
             {testing::Bytes(3, 0), testing::Bytes(frames.begin(), frames.begin() + 72)}),
         std::nullopt},
        {"nothing", testing::Bytes(500, 0), std::nullopt},
        {"empty", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(findFirstMpegLayer3Frame(c.bytes), c.expected) << c.what;
    }
}

TEST(MpegLayer3Format, FreeAndReservedBitratesGiveZeroRate) {
    // These bytes pass mpegLayer3FormatFromHeader although mpegLayer3FrameBytes refuses them; the
    // record then has zero rate and size.
    for (const std::uint8_t byte2 : {0x00, 0xF0}) {
        const std::array<std::uint8_t, 4> header = {0xFF, 0xFB, byte2, 0xC0};
        const auto format = mpegLayer3FormatFromHeader(header);
        ASSERT_TRUE(format.has_value());
        EXPECT_EQ(format->averageBytesPerSecond, 0u);
        EXPECT_EQ(format->blockSize, 0);
    }
}

TEST(MpegLayer3Format, SkipsOneOrMoreId3v2Tags) {
    const Bytes frame = {0xFF, 0xFB, 0x90, 0xC0};
    // The sizes imply a 10-byte tag header in front of the payload: id3v2Tag(5) takes 15 bytes and
    // id3v2Tag(200) takes 210.
    const Bytes one = testing::id3v2Tag(5);
    // 200 needs two 7-bit digits: 0x01 0x48.
    const Bytes two = testing::concat({one, testing::id3v2Tag(200), frame});
    EXPECT_EQ(skipId3v2Tags(frame), 0u);
    EXPECT_EQ(skipId3v2Tags(testing::concat({one, frame})), 15u);
    // Consecutive tags are all skipped, and their lengths add up.
    EXPECT_EQ(skipId3v2Tags(two), 15u + 210u);
    EXPECT_EQ(skipId3v2Tags(one), 15u);  // nothing after the tag: the caller sees no header
}

TEST(MpegLayer3Format, TagRunningPastTheEndIsRefused) {
    Bytes tag = testing::id3v2Tag(100);
    // Every cut from 3 bytes up to one short of the whole tag gives nullopt, never an offset past
    // the end.
    for (std::size_t length = 3; length < tag.size(); ++length) {
        const std::span<const std::uint8_t> cut(tag.data(), length);
        EXPECT_FALSE(skipId3v2Tags(cut).has_value()) << length;
    }
    tag[6] = 0x7F;  // 2^28 bytes claimed
    EXPECT_FALSE(skipId3v2Tags(tag).has_value());
}

}  // namespace
}  // namespace plimbo
