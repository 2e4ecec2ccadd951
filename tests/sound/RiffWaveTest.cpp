/*
 * Builds small RIFF/WAVE images byte by byte and checks that parseRiffWave finds the format and
 * data chunks, keeps or widens the format record, and refuses malformed or truncated input with a
 * non-empty error. put32 writes little-endian words. chunk wraps a body in a four-byte id and a
 * size that may differ from the real body length. riff wraps the chunks in the outer header, and
 * fmtBody makes the format chunk's body. Each test composes these helpers, then inspects the
 * optional result and the error string.
 */
#include "sound/RiffWave.h"

#include <gtest/gtest.h>

#include "SoundTestFiles.h"

namespace plimbo {
namespace {

using testing::Bytes;

// Writes the lowest byte first, so 8000 (0x1F40) becomes 40 1F 00 00, the little-endian order
// every RIFF size and field uses.
void put32(Bytes& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

// claimedSize is written as given, so a size larger than the body lets the refusal tests build a
// chunk that claims to run past the end of the file. No pad byte is ever added after an odd body.
Bytes chunk(const char* id, const Bytes& body, std::uint32_t claimedSize) {
    Bytes out(id, id + 4);
    put32(out, claimedSize);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}
// The honest form: the size field equals the body length, odd or even.
Bytes chunk(const char* id, const Bytes& body) {
    return chunk(id, body, static_cast<std::uint32_t>(body.size()));
}

// The size counts the 4-byte form id plus all chunks but not the 8-byte RIFF header itself. For
// example, one 14-byte data chunk gives size 18 and a 26-byte file.
Bytes riff(const Bytes& chunks, const char* form = "WAVE") {
    Bytes out = {'R', 'I', 'F', 'F'};
    put32(out, static_cast<std::uint32_t>(4 + chunks.size()));
    out.insert(out.end(), form, form + 4);
    out.insert(out.end(), chunks.begin(), chunks.end());
    return out;
}

// Mono 16-bit 8000 Hz PCM; `extra` adds an extra-size field and bytes.
Bytes fmtBody(std::uint16_t tag = 1, int extra = -1) {
    // Tag in two bytes, then channel count 1, rate 8000, byte rate 16000 (8000 frames times 2
    // bytes), block align 2 and 16 bits: the 16-byte base record.
    Bytes out = {static_cast<std::uint8_t>(tag), static_cast<std::uint8_t>(tag >> 8), 1, 0};
    put32(out, 8000);
    put32(out, 16000);
    out.insert(out.end(), {2, 0, 16, 0});
    // With extra >= 0, a 2-byte extra-size field and that many 0xAB filler bytes follow, so
    // fmtBody(2, 4) is 16 + 2 + 4 = 22 bytes.
    if (extra >= 0) {
        out.insert(out.end(), {static_cast<std::uint8_t>(extra), 0});
        out.resize(out.size() + static_cast<std::size_t>(extra), 0xAB);
    }
    return out;
}

// Six bytes, three 16-bit mono frames. The even length means the data chunk needs no pad byte.
const Bytes kSamples = {1, 2, 3, 4, 5, 6};

TEST(RiffWave, FindsFormatAndDataWithoutPadding) {
    // An odd-sized chunk before "data": the next chunk follows at once.
    const Bytes file = riff(testing::concat(
        {chunk("fmt ", fmtBody()), chunk("LIST", {9, 9, 9}), chunk("data", kSamples)}));
    std::string error;
    // The LIST body is 3 bytes. A parser that skipped a pad byte after it would start reading one
    // byte into the data chunk's id and miss it.
    const auto wave = parseRiffWave(file, error);
    ASSERT_TRUE(wave.has_value()) << error;
    EXPECT_EQ(wave->format.formatTag, 1);
    EXPECT_EQ(wave->format.channels, 1);
    EXPECT_EQ(wave->format.samplesPerSecond, 8000u);
    EXPECT_EQ(wave->format.bitsPerSample, 16);
    // 16-byte chunk widened to the 18-byte record with extra size 0.
    ASSERT_EQ(wave->format.record.size(), 18u);
    EXPECT_EQ(wave->format.record[16], 0);
    EXPECT_EQ(Bytes(wave->data.begin(), wave->data.end()), kSamples);
    // The data chunk is last, so its samples start exactly kSamples.size() bytes before the end of
    // the file.
    EXPECT_EQ(wave->dataOffset, file.size() - kSamples.size());
}

// A format chunk longer than the base, here 22 bytes with tag 2 and 4 extra bytes, comes back byte
// for byte rather than trimmed or rebuilt.
TEST(RiffWave, LongFormatChunkIsKeptWhole) {
    const Bytes file =
        riff(testing::concat({chunk("fmt ", fmtBody(2, 4)), chunk("data", kSamples)}));
    std::string error;
    const auto wave = parseRiffWave(file, error);
    ASSERT_TRUE(wave.has_value()) << error;
    EXPECT_EQ(wave->format.record, fmtBody(2, 4));
}

TEST(RiffWave, RefusedFiles) {
    const Bytes fmt = chunk("fmt ", fmtBody());
    const Bytes data = chunk("data", kSamples);
    // The true RIFF size is 4 + 24 + 48 + 14 = 90. Setting its low byte to 50 makes the RIFF
    // region cover the form id, the fmt chunk and 22 bytes of junk, so the data chunk lies outside
    // it.
    Bytes smallRiffSize = riff(testing::concat({fmt, chunk("junk", Bytes(40)), data}));
    smallRiffSize[4] = 50;  // runs out after the fmt and junk chunks
    Bytes lyingExtra = fmtBody(2, 4);
    lyingExtra[16] = 5;  // claims 5 extra bytes, holds 4
    struct Case {
        const char* what;
        Bytes file;
    };
    // Each entry breaks one rule. The cases cover a wrong form id, a truncated header, a missing
    // or misordered chunk, format sizes 14 and 17 (16 and 22 load above), an extra size longer
    // than its chunk, and sizes past the end of the file, including the largest 32-bit value.
    const Case cases[] = {
        {"not WAVE", riff(testing::concat({fmt, data}), "AVI ")},
        {"shorter than a RIFF header", Bytes{'R', 'I', 'F', 'F', 0, 0}},
        {"no data chunk", riff(fmt)},
        {"no chunks", riff({})},
        {"data before fmt", riff(testing::concat({data, fmt}))},
        {"fmt size 17", riff(testing::concat({chunk("fmt ", Bytes(17)), data}))},
        {"fmt size 14", riff(testing::concat({chunk("fmt ", Bytes(14)), data}))},
        {"fmt extra size past its chunk", riff(testing::concat({chunk("fmt ", lyingExtra), data}))},
        {"fmt size past the end", riff(chunk("fmt ", fmtBody(), 1000))},
        {"data size past the end", riff(testing::concat({fmt, chunk("data", kSamples, 7)}))},
        {"data size 0xFFFFFFFF", riff(testing::concat({fmt, chunk("data", kSamples, 0xFFFFFFFF)}))},
        {"skipped chunk past the end", riff(testing::concat({fmt, chunk("junk", {}, 100)}))},
        {"RIFF size runs out before data", smallRiffSize},
    };
    // Each case must both fail and fill error, so a refusal without a message also fails the test.
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parseRiffWave(c.file, error).has_value()) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(RiffWave, EveryTruncationIsRefusedCleanly) {
    // A valid 56-byte file: a 12-byte header, a 30-byte fmt chunk and a 14-byte data chunk.
    const Bytes file =
        riff(testing::concat({chunk("fmt ", fmtBody(2, 4)), chunk("data", kSamples)}));
    // Lengths run from 0 to 55, so every prefix lacks at least the last sample byte and must be
    // refused.
    for (std::size_t length = 0; length < file.size(); ++length) {
        // A copy of exactly `length` bytes, so the sanitizer sees any overread.
        const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length));
        std::string error;
        EXPECT_FALSE(parseRiffWave(cut, error).has_value()) << length;
    }
}

}  // namespace
}  // namespace plimbo
