// Sound files made by other programs (sox, lame, ffmpeg, Python) load, and give as
// many frames as the reference decoders (libmpg123, libsndfile) read from them.
#include <gtest/gtest.h>
#include <mpg123.h>
#include <sndfile.h>

#include <array>
#include <cstdlib>
#include <string>

#include "SoundTestFiles.h"
#include "sound/MpegLayer3Format.h"
#include "sound/SoundDecoder.h"

namespace plimbo {
namespace {

using testing::Bytes;

// Runs `command` with a shell inside the scratch directory.
void runIn(const testing::ScratchDirectory& dir, const std::string& command) {
    const std::string line = "cd '" + dir.path().string() + "' && " + command + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(line.c_str()), 0) << command;
}

// The sample frames libmpg123 decodes from the whole file, found by the
// library itself (tags, junk and all).
long mpg123Frames(const Bytes& file) {
    mpg123_init();
    int code = 0;
    mpg123_handle* handle = mpg123_new(nullptr, &code);
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    mpg123_open_feed(handle);
    mpg123_feed(handle, file.data(), file.size());
    std::array<unsigned char, 16384> out;
    long bytes = 0;
    long channels = 1;
    for (;;) {
        std::size_t done = 0;
        code = mpg123_decode(handle, nullptr, 0, out.data(), out.size(), &done);
        bytes += static_cast<long>(done);
        if (code == MPG123_NEW_FORMAT) {
            long rate = 0;
            int ch = 0;
            int encoding = 0;
            mpg123_getformat(handle, &rate, &ch, &encoding);
            channels = ch;
        } else if (code != MPG123_OK) {
            break;
        }
    }
    mpg123_delete(handle);
    return bytes / (2 * channels);
}

long framesOf(const SoundDecodeResult& result) {
    return static_cast<long>(result.sound->bytes.size() / result.sound->format.frameBytes());
}

void expectWithinOnePercent(long frames, long reference) {
    EXPECT_GT(reference, 0);
    EXPECT_LE(std::abs(frames - reference), reference / 100) << frames << " against " << reference;
}

class ReferenceMp3Test : public ::testing::Test {
  protected:
    void SetUp() override {
        runIn(dir, "sox -n -r 44100 -c 2 -b 16 tone.wav synth 1.5 sine 440 sine 660");
    }
    testing::ScratchDirectory dir;
};

TEST_F(ReferenceMp3Test, EncodersOutputLoadsInItsOwnFormat) {
    struct Case {
        const char* what;
        const char* command;
        std::uint16_t channels;
        std::uint32_t rate;
    };
    const Case cases[] = {
        {"lame MPEG-1 CBR stereo", "lame --quiet -b 128 tone.wav out.mp3", 2, 44100},
        {"lame MPEG-1 VBR with a Xing frame", "lame --quiet -V 5 tone.wav out.mp3", 2, 44100},
        {"lame MPEG-1 32 kHz", "lame --quiet --resample 32 tone.wav out.mp3", 2, 32000},
        {"lame MPEG-2 22.05 kHz mono", "lame --quiet -m m --resample 22.05 tone.wav out.mp3", 1,
         22050},
        {"lame MPEG-2 16 kHz", "lame --quiet --resample 16 tone.wav out.mp3", 2, 16000},
        {"lame MPEG-2.5 8 kHz mono", "lame --quiet -m m --resample 8 tone.wav out.mp3", 1, 8000},
        {"lame MPEG-2.5 11.025 kHz mono", "lame --quiet -m m --resample 11.025 tone.wav out.mp3", 1,
         11025},
        {"lame MPEG-2.5 12 kHz stereo", "lame --quiet --resample 12 tone.wav out.mp3", 2, 12000},
        {"lame ID3v2 tag with 2000 bytes of padding",
         "lame --quiet --add-id3v2 --pad-id3v2-size 2000 --tt Title tone.wav out.mp3", 2, 44100},
        {"ffmpeg libmp3lame, ID3v2.4, MPEG-2.5 11.025 kHz",
         "ffmpeg -nostdin -y -i tone.wav -c:a libmp3lame -ar 11025 -ac 1 out.mp3", 1, 11025},
        {"ffmpeg libmp3lame, ID3v2.4, 24 kHz",
         "ffmpeg -nostdin -y -i tone.wav -c:a libmp3lame -ar 24000 out.mp3", 2, 24000},
        {"ffmpeg libshine 48 kHz", "ffmpeg -nostdin -y -i tone.wav -c:a libshine -ar 48000 out.mp3",
         2, 48000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        runIn(dir, c.command);
        const Bytes file = testing::readAll((dir.path() / "out.mp3").string());
        const SoundDecodeResult result = decodeSoundData(file, "voice.mp3");
        EXPECT_TRUE(result) << result.error;
        if (!result) {
            continue;
        }
        EXPECT_EQ(result.sound->format, (platform::PcmFormat{c.channels, c.rate, 16}));
        expectWithinOnePercent(framesOf(result), mpg123Frames(file));
    }
}

// Tagging tools pad behind the tags, or leave junk (an old frame cut short,
// a second tag format) before the first frame.
TEST_F(ReferenceMp3Test, ZerosAndJunkBeforeTheFirstFrameAreSkipped) {
    runIn(dir, "lame --quiet -m m --resample 22.05 tone.wav plain.mp3");
    runIn(dir, "lame --quiet -m m --resample 8 tone.wav low.mp3");
    const Bytes plain = testing::readAll((dir.path() / "plain.mp3").string());
    const Bytes low = testing::readAll((dir.path() / "low.mp3").string());
    const Bytes tag = testing::id3v2Tag(100);
    // A sync word and a valid-looking header whose successor is not one.
    const Bytes falseSync = {0xFF, 0xF3, 0x80, 0xC0, 1, 2, 3, 0xFF, 0xFB, 0x90, 0x64, 9, 9, 9};
    const Bytes zeros(4096, 0);
    const Bytes almostLimit(kMpegFrameSearchBytes - 1, 0);
    // The end of an earlier encoding, starting inside a frame.
    const Bytes tail(plain.end() - 1000, plain.end());
    struct Case {
        const char* what;
        Bytes file;
    };
    const Case cases[] = {
        {"zeros after the tag", testing::concat({tag, zeros, plain})},
        {"zeros without a tag", testing::concat({zeros, plain})},
        {"false sync words after the tag", testing::concat({tag, falseSync, zeros, plain})},
        {"junk then MPEG-2.5", testing::concat({tag, falseSync, low})},
        {"a frame cut short before the stream", testing::concat({tag, tail, plain})},
        {"first frame at the last offset searched", testing::concat({tag, almostLimit, plain})},
    };
    const SoundDecodeResult reference = decodeSoundData(plain, "a.mp3");
    ASSERT_TRUE(reference) << reference.error;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SoundDecodeResult result = decodeSoundData(c.file, "voice.mp3");
        EXPECT_TRUE(result) << result.error;
        if (!result) {
            continue;
        }
        expectWithinOnePercent(framesOf(result), mpg123Frames(c.file));
    }

    const Bytes beyond(kMpegFrameSearchBytes, 0);
    const SoundDecodeResult tooFar = decodeSoundData(testing::concat({tag, beyond, plain}), "a");
    ASSERT_FALSE(tooFar);
    EXPECT_EQ(tooFar.error, "no MPEG layer III frame header within 64 KiB after the ID3v2 tags");
}

// The sample frames libsndfile reads from the file.
long sndfileFrames(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        return -1;
    }
    long frames = 0;
    std::array<short, 4096> block;
    for (sf_count_t got; (got = sf_readf_short(file, block.data(), 4096 / info.channels)) > 0;) {
        frames += static_cast<long>(got);
    }
    sf_close(file);
    return frames;
}

class ReferenceWaveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        runIn(dir, "sox -n -r 22050 -c 2 -b 16 tone.wav synth 1.2 sine 440 sine 660");
    }
    std::string path(const std::string& name) const { return (dir.path() / name).string(); }
    testing::ScratchDirectory dir;
};

TEST_F(ReferenceWaveTest, EveryVariantLibsndfileReadsLoads) {
    const std::string widen = std::string("/usr/bin/python3 '") + PLIMBO_WIDEN_PCM_SCRIPT + "'";
    struct Case {
        const char* what;
        std::string command;
        std::uint16_t channels;
        std::uint32_t rate;
        std::uint16_t bits = 16;  // of the output: 8-bit PCM stays as it is
    };
    const Case cases[] = {
        {"sox 16-bit PCM", "cp tone.wav out.wav", 2, 22050},
        {"sox 8-bit PCM", "sox tone.wav -b 8 out.wav", 2, 22050, 8},
        {"python wave 24-bit PCM, tag 1", widen + " tone.wav out.wav 3", 2, 22050},
        {"python wave 32-bit PCM, tag 1", widen + " tone.wav out.wav 4", 2, 22050},
        {"sox 24-bit PCM, extensible", "sox tone.wav -b 24 out.wav", 2, 22050},
        {"sox 32-bit PCM, extensible", "sox tone.wav -b 32 -e signed out.wav", 2, 22050},
        {"sox 64-bit float, tag 3", "sox tone.wav -e float -b 64 out.wav", 2, 22050},
        {"sox A-law", "sox tone.wav -e a-law out.wav", 2, 22050},
        {"sox mu-law", "sox tone.wav -e u-law out.wav", 2, 22050},
        {"sox IMA ADPCM", "sox tone.wav -e ima-adpcm out.wav", 2, 22050},
        {"sox MS ADPCM", "sox tone.wav -e ms-adpcm out.wav", 2, 22050},
        {"sox GSM 6.10", "sox tone.wav -e gsm-full-rate -r 8000 -c 1 out.wav", 1, 8000},
        {"sox big-endian RIFX", "sox tone.wav -B out.wav", 2, 22050},
        {"ffmpeg 16-bit PCM with a LIST chunk",
         "ffmpeg -nostdin -y -i tone.wav -metadata title=abcd out.wav", 2, 22050},
        {"ffmpeg 24-bit PCM", "ffmpeg -nostdin -y -i tone.wav -c:a pcm_s24le out.wav", 2, 22050},
        {"ffmpeg 32-bit float", "ffmpeg -nostdin -y -i tone.wav -c:a pcm_f32le out.wav", 2, 22050},
        {"ffmpeg 64-bit float", "ffmpeg -nostdin -y -i tone.wav -c:a pcm_f64le out.wav", 2, 22050},
        {"ffmpeg A-law", "ffmpeg -nostdin -y -i tone.wav -c:a pcm_alaw out.wav", 2, 22050},
        {"ffmpeg mu-law", "ffmpeg -nostdin -y -i tone.wav -c:a pcm_mulaw out.wav", 2, 22050},
        {"ffmpeg IMA ADPCM", "ffmpeg -nostdin -y -i tone.wav -c:a adpcm_ima_wav out.wav", 2, 22050},
        {"ffmpeg MS ADPCM", "ffmpeg -nostdin -y -i tone.wav -c:a adpcm_ms out.wav", 2, 22050},
        {"ffmpeg GSM 6.10", "ffmpeg -nostdin -y -i tone.wav -c:a libgsm_ms -ar 8000 -ac 1 out.wav",
         1, 8000},
        {"ffmpeg RF64", "ffmpeg -nostdin -y -i tone.wav -rf64 always out.wav", 2, 22050},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        runIn(dir, "rm -f out.wav && " + c.command);
        const Bytes file = testing::readAll(path("out.wav"));
        const SoundDecodeResult result = decodeSoundData(file, "voice.wav");
        EXPECT_TRUE(result) << result.error;
        if (!result) {
            continue;
        }
        EXPECT_EQ(result.sound->format, (platform::PcmFormat{c.channels, c.rate, c.bits}));
        expectWithinOnePercent(framesOf(result), sndfileFrames(path("out.wav")));
    }
}

void putLittleEndian32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// Files the chunk walk alone would misread: an odd-sized chunk with its pad
// byte, and a "data" chunk that claims more than the file holds.
TEST_F(ReferenceWaveTest, PadBytesAndShortDataFollowLibsndfile) {
    const Bytes tone = testing::readAll(path("tone.wav"));
    ASSERT_EQ(std::string(tone.begin() + 36, tone.begin() + 40), "data");
    // A "LIST" chunk of 7 bytes and its pad byte between "fmt " and "data".
    const Bytes odd = {'L', 'I', 'S', 'T', 7, 0, 0, 0, 'I', 'N', 'F', 'O', 'a', 'b', 'c', 0};
    Bytes padded = testing::concat({std::span(tone).first(36), odd, std::span(tone).subspan(36)});
    putLittleEndian32(padded, 4, static_cast<std::uint32_t>(padded.size() - 8));
    const Bytes shortData(tone.begin(), tone.end() - 1001);

    struct Case {
        const char* what;
        const Bytes& file;
    };
    const Case cases[] = {{"odd chunk with pad byte", padded}, {"data cut short", shortData}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string where = dir.write("case.wav", c.file);
        const SoundDecodeResult result = decodeSoundData(c.file, "voice.wav");
        EXPECT_TRUE(result) << result.error;
        if (!result) {
            continue;
        }
        EXPECT_EQ(framesOf(result), sndfileFrames(where));
    }
    // The pad byte is not sound: the samples are exactly the original's.
    const SoundDecodeResult original = decodeSoundData(tone, "voice.wav");
    ASSERT_TRUE(original);
    EXPECT_EQ(decodeSoundData(padded, "voice.wav").sound->bytes, original.sound->bytes);
}

// Files in the WAVE family that no reference reads are refused with the
// walk's reason and libsndfile's, and do not crash.
TEST_F(ReferenceWaveTest, FilesNoReferenceReadsAreRefused) {
    Bytes unknownTag = testing::readAll(path("tone.wav"));
    unknownTag[20] = 0x34, unknownTag[21] = 0x12;
    Bytes notWave = testing::readAll(path("tone.wav"));
    notWave[8] = 'A', notWave[9] = 'V', notWave[10] = 'I', notWave[11] = ' ';
    const Bytes headerOnly = {'R', 'I', 'F', 'X', 4, 0, 0, 0, 'W', 'A', 'V', 'E'};
    const Bytes rf64Stub = {'R', 'F', '6', '4', 0xFF, 0xFF, 0xFF, 0xFF, 'W', 'A', 'V', 'E'};
    struct Case {
        const char* what;
        const Bytes& file;
        const char* reason;
    };
    const Case cases[] = {
        {"format tag 0x1234", unknownTag, "wave format 4660"},
        {"RIFF AVI", notWave, "not a RIFF WAVE file"},
        {"RIFX header only", headerOnly, "not a RIFF WAVE file"},
        {"RF64 without chunks", rf64Stub, "not a RIFF WAVE file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SoundDecodeResult result = decodeSoundData(c.file, "voice.wav");
        ASSERT_FALSE(result);
        EXPECT_NE(result.error.find(c.reason), std::string::npos) << result.error;
        EXPECT_EQ(sndfileFrames(dir.write("refused.wav", c.file)), -1);
    }
}

// A broken metadata chunk made libsndfile 1.2 loop forever in its parser
// (found by fuzzing: an RF64 file whose INFO entry claims 4 GiB). Only the
// format record and the samples reach it now, under a header of our own: ffmpeg's RF64 file with
// its LIST chunk broken that way decodes to the same samples as the intact one, and the fuzzer's
// files are refused instead of hanging.
TEST_F(ReferenceWaveTest, BrokenMetadataChunksDoNotReachLibsndfile) {
    runIn(dir, "ffmpeg -nostdin -y -i tone.wav -rf64 always -metadata title=abcd out.wav");
    const Bytes intact = testing::readAll(path("out.wav"));
    const SoundDecodeResult expected = decodeSoundData(intact, "voice.wav");
    ASSERT_TRUE(expected) << expected.error;
    const std::string_view text(reinterpret_cast<const char*>(intact.data()), intact.size());
    const std::size_t info = text.find("INFO");
    ASSERT_NE(info, std::string_view::npos) << "ffmpeg wrote no LIST INFO chunk";
    Bytes broken = intact;
    putLittleEndian32(broken, info + 8, 0xFFFFFFF7u);  // the first entry's size
    const SoundDecodeResult result = decodeSoundData(broken, "voice.wav");
    ASSERT_TRUE(result) << result.error;
    EXPECT_EQ(result.sound->bytes, expected.sound->bytes);

    // The fuzzer's files: 31 channels; the chunks after a short ds64 out of
    // line; a LIST entry inside a data chunk that reaches past the end; the
    // same where the data left is odd.
    for (const char* name : {"rf64-broken-list.wav", "rf64-misaligned-list.wav",
                             "rf64-list-in-data.wav", "rf64-odd-data-at-end.wav"}) {
        const SoundDecodeResult fuzzed = decodeSoundData(
            testing::readAll(std::string(PLIMBO_SOURCE_DIR "/tests/fuzz/sound/corpus/") + name),
            "voice.wav");
        // Decoded as far as the sound goes, or refused with a reason.
        EXPECT_TRUE(fuzzed || !fuzzed.error.empty()) << name;
    }
}

}  // namespace
}  // namespace plimbo
