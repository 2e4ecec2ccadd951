/*
 * Checks decodeSoundData, which turns a whole file image plus its name into PCM bytes with a
 * format, or an error. Test files come from the shared helpers: plain PCM WAVE from pcmWave,
 * compressed WAVE and MP3 from libsndfile through encodeWithSndfile, and hand-built headers and
 * tags. Exact decodes are compared byte for byte. Lossy codecs are checked by length bounds,
 * largest sample error or RMS against a sine tone of peak 12000. The tests also pin the name rule:
 * names ending in z or Z are descrambled, after decoding for plain PCM and before it for 24-bit
 * PCM that libsndfile decodes.
 */
#include "sound/SoundDecoder.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "SoundTestFiles.h"
#include "sound/Descramble.h"
#include "sound/MpegLayer3Format.h"

namespace plimbo {
namespace {

using platform::PcmFormat;
using testing::Bytes;

// Reads the bytes as little-endian 16-bit pairs, low byte first. Halving the size rounds down, so
// an odd trailing byte is ignored. It is meaningful only for 16-bit results.
std::vector<std::int16_t> samplesOf(const PcmSound& sound) {
    std::vector<std::int16_t> samples(sound.bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<std::int16_t>(sound.bytes[2 * i] | sound.bytes[2 * i + 1] << 8);
    }
    return samples;
}

// Returns 0 for an empty span instead of dividing by zero. A sine of peak A has RMS A/sqrt(2),
// about 8485 for the 12000 tone.
double rms(std::span<const std::int16_t> samples) {
    double sum = 0;
    for (const std::int16_t s : samples) {
        sum += double(s) * s;
    }
    return samples.empty() ? 0.0 : std::sqrt(sum / double(samples.size()));
}

// Largest difference over the samples both hold (the codecs here add no delay).
int maxDifference(std::span<const std::int16_t> expected, std::span<const std::int16_t> decoded) {
    int worst = 0;
    // Comparing only the shorter length keeps the extra block padding that ADPCM adds out of the
    // result.
    for (std::size_t i = 0; i < std::min(expected.size(), decoded.size()); ++i) {
        worst = std::max(worst, std::abs(int(expected[i]) - int(decoded[i])));
    }
    return worst;
}

TEST(SoundDecoder, PcmSamplesPassUnchanged) {
    const Bytes stereo16 = {1, 2, 3, 4, 5, 6, 7, 8};
    const Bytes mono8 = {0x80, 0x90, 0x70};
    auto result = decodeSoundData(testing::pcmWave({2, 22050, 16}, stereo16), "a.wav");
    ASSERT_TRUE(result) << result.error;
    EXPECT_EQ(result.sound->format, (PcmFormat{2, 22050, 16}));
    EXPECT_EQ(result.sound->bytes, stereo16);
    result = decodeSoundData(testing::pcmWave({1, 11025, 8}, mono8), "a.wav");
    ASSERT_TRUE(result) << result.error;
    EXPECT_EQ(result.sound->bytes, mono8);
    // A stray byte after the last whole frame is dropped.
    result = decodeSoundData(testing::pcmWave({2, 22050, 16}, Bytes{1, 2, 3, 4, 5, 6, 7}), "a");
    ASSERT_TRUE(result) << result.error;
    // 16-bit stereo frames are 4 bytes, so 7 bytes hold one frame plus 3 stray bytes, and 4 bytes
    // remain.
    EXPECT_EQ(result.sound->bytes, (Bytes{1, 2, 3, 4}));
}

// Channel counts other than 1 and 2, zero bits, and rates 0, 50 and 4000000000 are all refused
// even though the samples themselves are valid.
TEST(SoundDecoder, RefusesFormatsNoOutputTakes) {
    const Bytes samples(64, 0x40);
    const std::pair<const char*, PcmFormat> cases[] = {
        {"no channels", {0, 22050, 16}},
        {"three channels", {3, 22050, 16}},
        {"65535 channels", {65535, 22050, 16}},
        {"0 bits", {1, 22050, 0}},
        {"rate 0", {1, 0, 16}},
        {"rate 50", {1, 50, 16}},
        {"rate 4 GHz", {1, 4000000000u, 16}},
    };
    for (const auto& [what, format] : cases) {
        EXPECT_FALSE(decodeSoundData(testing::pcmWave(format, samples), "a.wav")) << what;
    }
    // No samples at all, and 3 bytes that are short of one 4-byte stereo frame, are refused rather
    // than giving an empty sound.
    EXPECT_FALSE(decodeSoundData(testing::pcmWave({1, 22050, 16}, {}), "a.wav")) << "no samples";
    EXPECT_FALSE(decodeSoundData(testing::pcmWave({2, 22050, 16}, Bytes{1, 2, 3}), "a"))
        << "less than one frame";
    EXPECT_FALSE(decodeSoundData(Bytes{}, "a.wav")) << "empty file";
    // A header of another container is refused even when the name ends in .wav.
    EXPECT_FALSE(decodeSoundData(Bytes{'O', 'g', 'g', 'S', 0, 0}, "a.wav")) << "other format";
}

// Each libsndfile-encoded WAVE variant must come back as 16-bit PCM with the same channels at
// 16000 Hz. The tolerances are looser for the companded codecs (400) and ADPCM (4000) and tight
// (2) for float and 24-bit PCM, which lose only rounding.
TEST(SoundDecoder, CompressedWaveFormatsDecodeToPcm16) {
    struct Case {
        const char* what;
        int format;
        int channels;
        int tolerance;  // largest sample error against the 12000-peak tone
    };
    const Case cases[] = {
        {"mu-law", SF_FORMAT_WAV | SF_FORMAT_ULAW, 1, 400},
        {"A-law", SF_FORMAT_WAV | SF_FORMAT_ALAW, 2, 400},
        {"IMA ADPCM", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 1, 4000},
        {"MS ADPCM", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 2, 4000},
        {"IEEE float", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 2},
        {"extensible 24-bit PCM", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 4000 frames. In stereo the second channel is the negated first, so a channel swap would
        // also fail.
        const auto tone = testing::sineTone(4000, c.channels);
        const Bytes file = testing::encodeWithSndfile(c.format, c.channels, 16000, tone);
        const auto result = decodeSoundData(file, "voice.wav");
        ASSERT_TRUE(result) << result.error;
        EXPECT_EQ(result.sound->format,
                  (PcmFormat{static_cast<std::uint16_t>(c.channels), 16000, 16}));
        const auto decoded = samplesOf(*result.sound);
        // ADPCM rounds the length up to whole blocks.
        EXPECT_GE(decoded.size(), tone.size());
        // At most 2048 extra samples per channel are allowed for the block rounding.
        EXPECT_LT(decoded.size(), tone.size() + 2048u * c.channels);
        EXPECT_LE(maxDifference(tone, decoded), c.tolerance);
    }
}

// By default, 8000 frames of the tone at the given rate.
Bytes makeMp3(int channels, int rate, int frames = 8000) {
    return testing::encodeWithSndfile(SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, channels, rate,
                                      testing::sineTone(frames, channels));
}

// The output keeps the stream's channels and rate and is always 16-bit.
TEST(SoundDecoder, Mp3DecodesInTheHeadersFormat) {
    const std::pair<int, int> cases[] = {{1, 44100}, {2, 44100}, {2, 22050}, {1, 16000}};
    for (const auto& [channels, rate] : cases) {
        SCOPED_TRACE(std::to_string(channels) + " channels at " + std::to_string(rate));
        const Bytes mp3 = makeMp3(channels, rate);
        const auto result = decodeSoundData(mp3, "voice.mp3");
        ASSERT_TRUE(result) << result.error;
        EXPECT_EQ(result.sound->format.channels, channels);
        EXPECT_EQ(result.sound->format.samplesPerSecond, static_cast<std::uint32_t>(rate));
        EXPECT_EQ(result.sound->format.bitsPerSample, 16);
        const auto decoded = samplesOf(*result.sound);
        // 8000 frames (the encoder's delay is trimmed again) of a tone with
        // rms 12000 / sqrt(2), softened a little by the coding.
        EXPECT_GT(decoded.size(), 7000u * channels);
        EXPECT_LT(decoded.size(), 12000u * channels);
        EXPECT_GT(rms(decoded), 0.6 * 12000.0 / std::sqrt(2.0));
        EXPECT_LT(rms(decoded), 1.1 * 12000.0 / std::sqrt(2.0));
    }
}

// Tags before the first frame are skipped: a 300-byte tag, and two tags of 20 and 1000 bytes, must
// each give the same bytes as the bare MP3.
TEST(SoundDecoder, Mp3BehindId3v2Tags) {
    const Bytes mp3 = makeMp3(1, 44100);
    const auto plain = decodeSoundData(mp3, "a.mp3");
    ASSERT_TRUE(plain) << plain.error;
    const Bytes oneTag = testing::concat({testing::id3v2Tag(300), mp3});
    const Bytes twoTags = testing::concat({testing::id3v2Tag(20), testing::id3v2Tag(1000), mp3});
    for (const Bytes& file : {oneTag, twoTags}) {
        const auto result = decodeSoundData(file, "a.mp3");
        ASSERT_TRUE(result) << result.error;
        EXPECT_EQ(result.sound->bytes, plain.sound->bytes);
    }
    // Padding between the tags and the first frame is passed over.
    const Bytes zeros(1000, 0);
    const auto padded = decodeSoundData(testing::concat({testing::id3v2Tag(20), zeros, mp3}), "a");
    ASSERT_TRUE(padded) << padded.error;
    EXPECT_EQ(padded.sound->bytes, plain.sound->bytes);
    // A tag with no frame after it gives no sound and must fail.
    EXPECT_FALSE(decodeSoundData(testing::id3v2Tag(20), "a.mp3")) << "tag only";
}

TEST(SoundDecoder, Mp3HeadersTheDecoderRefuses) {
    // A file of one frame, so no later frame can stand in for the broken one.
    const Bytes mp3 = makeMp3(1, 44100);
    // value_or(0) turns a failed frame-size read into 0, which the next assertion rejects, so
    // single is never cut at a bad length.
    const std::size_t frameBytes = mpegLayer3FrameBytes(mp3).value_or(0);
    ASSERT_GT(frameBytes, 4u);
    const Bytes single(mp3.begin(), mp3.begin() + static_cast<std::ptrdiff_t>(frameBytes));
    // Byte 2 of an MPEG audio header starts with the 4-bit bitrate index. The first two cases keep
    // its low four bits and set the high four to all ones or all zeros, the two index values the
    // message names.
    const std::pair<std::uint8_t, const char*> cases[] = {
        {static_cast<std::uint8_t>((mp3[2] & 0x0F) | 0xF0), "free or reserved bitrate"},
        {static_cast<std::uint8_t>(mp3[2] & 0x0F), "free or reserved bitrate"},
        {0x9C, "reserved sample rate"},
    };
    for (const auto& [byte2, message] : cases) {
        Bytes broken = single;
        broken[2] = byte2;
        const auto result = decodeSoundData(broken, "a.mp3");
        ASSERT_FALSE(result) << message;
        // The error must contain the expected phrase, not merely be non-empty.
        EXPECT_NE(result.error.find(message), std::string::npos) << result.error;
    }
    // In a longer file the frames after a broken first one still play.
    Bytes longer = mp3;
    longer[2] = 0x9C;
    EXPECT_TRUE(decodeSoundData(longer, "a.mp3"));
}

TEST(SoundDecoder, TruncatedMp3) {
    // One second at 44100 Hz, so a cut past the middle leaves many whole frames.
    const Bytes mp3 = makeMp3(1, 44100, 44100);
    const auto whole = decodeSoundData(mp3, "a.mp3");
    ASSERT_TRUE(whole) << whole.error;
    // Header and a few bytes: no frame decodes.
    EXPECT_FALSE(decodeSoundData(Bytes(mp3.begin(), mp3.begin() + 20), "a.mp3"));
    // Cut in the middle of a frame: the frames before the cut decode.
    const Bytes cut(mp3.begin(), mp3.begin() + static_cast<std::ptrdiff_t>(mp3.size() / 2 + 7));
    const auto part = decodeSoundData(cut, "a.mp3");
    ASSERT_TRUE(part) << part.error;
    EXPECT_LT(part.sound->bytes.size(), whole.sound->bytes.size());
    // Cutting at half the size plus 7 bytes must keep more than a quarter of the full output but
    // less than all of it.
    EXPECT_GT(part.sound->bytes.size(), whole.sound->bytes.size() / 4);
}

TEST(SoundDecoder, Mp3InsideWaveFile) {
    const Bytes mp3 = makeMp3(2, 22050);
    // MPEG layer-3 wave format: tag 85, 2 channels, 22050 Hz, extra size 12.
    Bytes file = {'R', 'I', 'F',  'F',  0, 0, 0, 0,  'W', 'A', 'V', 'E',  'f',
                  'm', 't', ' ',  30,   0, 0, 0, 85, 0,   2,   0,   0x22, 0x56,
                  0,   0,   0x40, 0x1F, 0, 0, 1, 0,  0,   0,   12,  0};
    // Twelve zero bytes fill the space the extra-size field announces, making the fmt body 18 + 12
    // = 30 bytes.
    file.resize(file.size() + 12, 0);
    const std::uint32_t size = static_cast<std::uint32_t>(mp3.size());
    // The data size is written from its low three bytes with a zero top byte, so this needs the
    // MP3 to be under 16 MiB.
    file.insert(file.end(),
                {'d', 'a', 't', 'a', static_cast<std::uint8_t>(size),
                 static_cast<std::uint8_t>(size >> 8), static_cast<std::uint8_t>(size >> 16), 0});
    file.insert(file.end(), mp3.begin(), mp3.end());
    // The RIFF size is patched in last, once the total length is known, and counts everything
    // after the first 8 bytes.
    const std::uint32_t riffSize = static_cast<std::uint32_t>(file.size() - 8);
    std::memcpy(file.data() + 4, &riffSize, 4);
    const auto result = decodeSoundData(file, "a.wav");
    ASSERT_TRUE(result) << result.error;
    EXPECT_EQ(result.sound->format, (PcmFormat{2, 22050, 16}));
    // The PCM must match decoding the same MP3 stream on its own.
    EXPECT_EQ(result.sound->bytes, decodeSoundData(mp3, "a.mp3").sound->bytes);
}

// Upper case and a one-letter name still count as ending in z. voice.zip has a z but not at the
// end, and the empty name has no last letter, so both keep the scrambled bytes.
TEST(SoundDecoder, NamesEndingInZAreDescrambledAfterDecoding) {
    const Bytes samples = testing::toLittleEndian(testing::sineTone(300, 2));
    Bytes scrambled = samples;
    descramble(scrambled.data(), scrambled.size());
    const Bytes file = testing::pcmWave({2, 8000, 16}, scrambled);
    for (const char* name : {"voice.waz", "VOICE.WAZ", "z"}) {
        const auto result = decodeSoundData(file, name);
        ASSERT_TRUE(result) << result.error;
        EXPECT_EQ(result.sound->bytes, samples) << name;
    }
    for (const char* name : {"voice.wav", "voice.zip", ""}) {
        const auto result = decodeSoundData(file, name);
        ASSERT_TRUE(result) << result.error;
        EXPECT_EQ(result.sound->bytes, scrambled) << name;
    }
}

// 24-bit PCM goes to libsndfile; the scrambling tool XORs its file bytes, so
// those are descrambled before it decodes them.
TEST(SoundDecoder, WidePcmIsDescrambledBeforeItIsDecoded) {
    Bytes wide;
    for (const std::uint8_t byte : testing::toLittleEndian(testing::sineTone(300, 2))) {
        wide.push_back(byte);
        // After every second byte of the growing buffer, a zero is inserted before those two, so
        // each 3-byte sample is 0, low, high: the 16-bit value shifted up by 8.
        if (wide.size() % 3 == 2) {
            wide.insert(wide.end() - 2, 0);  // a zero low byte before each 16-bit sample
        }
    }
    const Bytes plainFile = testing::pcmWave({2, 8000, 24}, wide);
    Bytes scrambled = wide;
    descramble(scrambled.data(), scrambled.size());
    const auto plain = decodeSoundData(plainFile, "voice.wav");
    ASSERT_TRUE(plain) << plain.error;
    // The 24-bit file comes back as 16-bit PCM.
    EXPECT_EQ(plain.sound->format, (PcmFormat{2, 8000, 16}));
    const auto result = decodeSoundData(testing::pcmWave({2, 8000, 24}, scrambled), "voice.waz");
    ASSERT_TRUE(result) << result.error;
    // The scrambled file must decode to the same bytes as the plain one.
    EXPECT_EQ(result.sound->bytes, plain.sound->bytes);
}

// Every cut of every kind of file: any result is fine, a crash or an
// overread (under the sanitizers) is not.
TEST(SoundDecoder, FilesCutShortAtEveryLength) {
    const auto tone = testing::sineTone(600, 1);
    // Three libsndfile WAVE encodings and an MP3 of 2000 frames behind a 5-byte tag.
    const Bytes files[] = {
        testing::encodeWithSndfile(SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 1, 8000, tone),
        testing::encodeWithSndfile(SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 1, 8000, tone),
        testing::encodeWithSndfile(SF_FORMAT_WAV | SF_FORMAT_ULAW, 1, 8000, tone),
        testing::concat({testing::id3v2Tag(5), makeMp3(1, 32000, 2000)}),
    };
    for (const Bytes& file : files) {
        // length runs up to and including the full size, so the whole file is tried too. The .waz
        // name adds the descrambling path.
        for (std::size_t length = 0; length <= file.size(); ++length) {
            const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length));
            const auto result = decodeSoundData(cut, "a.waz");
            if (result) {
                EXPECT_FALSE(result.sound->bytes.empty());
                // A success must hold at least one whole frame and no partial one. A failure must
                // give a reason.
                EXPECT_EQ(result.sound->bytes.size() % result.sound->format.frameBytes(), 0u);
            } else {
                EXPECT_FALSE(result.error.empty());
            }
        }
    }
}

}  // namespace
}  // namespace plimbo
