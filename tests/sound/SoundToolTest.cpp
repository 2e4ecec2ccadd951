// Runs the plimbo-sound tool the way a character author does.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <sndfile.h>
#include <cstdlib>

#include "SoundTestFiles.h"
#include "sound/Descramble.h"
#include "sound/RiffWave.h"
#include "sound/SoundDecoder.h"

namespace plimbo {
namespace {

using testing::Bytes;

// Runs the tool through the shell with all output discarded; returns its exit code, or -1 when it
// did not exit normally, for example when killed by a signal.
int runTool(const std::string& arguments) {
    const std::string command =
        std::string(PLIMBO_SOUND_TOOL) + " " + arguments + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Single quotes keep scratch paths with spaces as one shell argument.
std::string quoted(const std::string& path) {
    return "'" + path + "'";
}

class SoundToolTest : public ::testing::Test {
  protected:
    std::string path(const std::string& name) const { return (dir.path() / name).string(); }
    testing::ScratchDirectory dir;
    // 500 stereo frames give 1000 samples, so 2000 bytes of data, written as two channels at 22050
    // Hz.
    const Bytes samples = testing::toLittleEndian(testing::sineTone(500, 2));
    const Bytes wave = testing::pcmWave({2, 22050, 16}, samples);
};

TEST_F(SoundToolTest, ScrambledFileLoadsAsTheOriginal) {
    const std::string in = dir.write("voice.wav", wave);
    ASSERT_EQ(runTool("scramble " + quoted(in) + " " + quoted(path("voice.waz"))), 0);
    const Bytes scrambled = testing::readAll(path("voice.waz"));
    ASSERT_EQ(scrambled.size(), wave.size());
    // 44 bytes is a plain PCM WAVE header: 12 for RIFF, 24 for the fmt chunk, 8 for the data chunk
    // header; only the samples after it may change.
    EXPECT_TRUE(std::equal(wave.begin(), wave.begin() + 44, scrambled.begin())) << "headers kept";
    EXPECT_NE(scrambled, wave);

    // The loader must undo the scrambling, giving back the exact sample bytes.
    const auto loaded = decodeSoundFile(path("voice.waz"));
    ASSERT_TRUE(loaded) << loaded.error;
    EXPECT_EQ(loaded.sound->bytes, samples);

    // decode writes what the program plays: the descrambled samples.
    ASSERT_EQ(runTool("decode " + quoted(path("voice.waz")) + " " + quoted(path("out.wav"))), 0);
    std::string error;
    const Bytes out = testing::readAll(path("out.wav"));
    const auto decoded = parseRiffWave(out, error);
    ASSERT_TRUE(decoded.has_value()) << error;
    EXPECT_EQ(Bytes(decoded->data.begin(), decoded->data.end()), samples);
    EXPECT_EQ(decoded->format.channels, 2);
    EXPECT_EQ(decoded->format.samplesPerSecond, 22050u);
}

// Only jingle.mp3 exists, yet decode is asked for jingle.wav, so it must take the MP3 of the same
// name; the expected samples come from decoding those MP3 bytes directly.
TEST_F(SoundToolTest, DecodeFollowsTheMp3Fallback) {
    const Bytes mp3 = testing::encodeWithSndfile(SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 1,
                                                 22050, testing::sineTone(4000, 1));
    dir.write("jingle.mp3", mp3);
    ASSERT_EQ(runTool("decode " + quoted(path("jingle.wav")) + " " + quoted(path("out.wav"))), 0);
    const auto expected = decodeSoundData(mp3, "jingle.mp3");
    ASSERT_TRUE(expected) << expected.error;
    const auto written = decodeSoundFile(path("out.wav"));
    ASSERT_TRUE(written) << written.error;
    EXPECT_EQ(written.sound->bytes, expected.sound->bytes);
}

// Exit codes: 0 for help, 2 for wrong arguments, 1 when an input cannot be used.
TEST_F(SoundToolTest, ErrorsAndUsage) {
    EXPECT_EQ(runTool("--help"), 0);
    EXPECT_EQ(runTool(""), 2);
    EXPECT_EQ(runTool("scramble onlyone"), 2);
    EXPECT_EQ(runTool("decode " + quoted(path("missing.wav")) + " " + quoted(path("o.wav"))), 1);
    // Only PCM can be scrambled: the program descrambles after decoding.
    const std::string mulaw =
        dir.write("mulaw.wav", testing::encodeWithSndfile(SF_FORMAT_WAV | SF_FORMAT_ULAW, 1, 8000,
                                                          testing::sineTone(100, 1)));
    EXPECT_EQ(runTool("scramble " + quoted(mulaw) + " " + quoted(path("o.waz"))), 1);
    // The file to scramble is taken as named, without the .mp3 twin.
    dir.write("twin.mp3", Bytes(100, 0xFF));
    // twin.wav does not exist; scramble must fail with 1 even though twin.mp3 does.
    EXPECT_EQ(runTool("scramble " + quoted(path("twin.wav")) + " " + quoted(path("o.waz"))), 1);
}

}  // namespace
}  // namespace plimbo
