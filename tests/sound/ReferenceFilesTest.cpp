// Sound files made by other programs (sox, lame, ffmpeg) load, and give as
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
        ASSERT_TRUE(result) << result.error;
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
        ASSERT_TRUE(result) << result.error;
        expectWithinOnePercent(framesOf(result), mpg123Frames(c.file));
    }

    const Bytes beyond(kMpegFrameSearchBytes, 0);
    const SoundDecodeResult tooFar = decodeSoundData(testing::concat({tag, beyond, plain}), "a");
    ASSERT_FALSE(tooFar);
    EXPECT_EQ(tooFar.error, "no MPEG layer III frame header within 64 KiB after the ID3v2 tags");
}

}  // namespace
}  // namespace plimbo
