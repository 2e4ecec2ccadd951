/*
 * Tests readSoundFile, which reads a whole sound file into bytes or fills an error, and
 * hostPathFromDataName, which turns backslash-separated code page 932 names into host UTF-8 paths.
 * Files are written into a ScratchDirectory. The fixture's wav and mp3 contents are three-letter
 * markers, so a result shows which file was opened. The tests cover the .wav to .mp3 fallback,
 * non-regular files, the size cap and the name conversion on the open path.
 */
#include "sound/SoundFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "SoundTestFiles.h"
#include "sound/PcmSound.h"

namespace plimbo {
namespace {

using testing::Bytes;

class SoundFileTest : public ::testing::Test {
  protected:
    std::string path(const std::string& name) const { return (dir.path() / name).string(); }
    testing::ScratchDirectory dir;
    const Bytes wav = {'w', 'a', 'v'};
    const Bytes mp3 = {'m', 'p', '3'};
};

// An existing .wav wins. A missing one falls back to the .mp3 with the same stem, and an upper or
// mixed case .WAV still finds a lower-case .mp3.
TEST_F(SoundFileTest, WavFallsBackToMp3OfAnyCase) {
    dir.write("both.wav", wav);
    dir.write("both.mp3", mp3);
    dir.write("only.mp3", mp3);
    dir.write("UPPER.mp3", mp3);
    const std::pair<std::string, Bytes> cases[] = {
        {"both.wav", wav},
        {"only.wav", mp3},
        {"UPPER.WAV", mp3},
        {"UPPER.Wav", mp3},
    };
    for (const auto& [name, expected] : cases) {
        std::string error;
        const auto bytes = readSoundFile(path(name), error);
        ASSERT_TRUE(bytes.has_value()) << name << ": " << error;
        EXPECT_EQ(*bytes, expected) << name;
    }
}

// Only names ending in .wav fall back: a .waz, no extension, a partial extension and a later
// suffix all fail with cannot open.
TEST_F(SoundFileTest, NoFallbackOtherwise) {
    dir.write("voice.mp3", mp3);
    dir.write(".mp3", mp3);
    for (const std::string name : {"voice.waz", "voice", "voice.wa", "voice.wav.bak"}) {
        std::string error;
        EXPECT_FALSE(readSoundFile(path(name), error).has_value()) << name;
        EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
    }
    // ".wav" alone is too short to have a twin (the name must be 5 bytes).
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    std::string error;
    EXPECT_FALSE(readSoundFile(".wav", error).has_value());
    std::filesystem::current_path(previous);
}

// A directory named .wav is not read and its .mp3 twin is used instead. A FIFO is refused without
// waiting for a writer, and a name with an embedded NUL is refused.
TEST_F(SoundFileTest, OnlyRegularFilesAreRead) {
    std::filesystem::create_directory(path("folder.wav"));
    dir.write("folder.mp3", mp3);
    ASSERT_EQ(::mkfifo(path("pipe.wav").c_str(), 0600), 0);
    std::string error;
    const auto bytes = readSoundFile(path("folder.wav"), error);
    ASSERT_TRUE(bytes.has_value()) << error;  // the directory does not open, the twin does
    EXPECT_EQ(*bytes, mp3);
    EXPECT_FALSE(readSoundFile(path("pipe.wav"), error).has_value());  // and does not block
    EXPECT_FALSE(readSoundFile(std::string("a\0b.wav", 7), error).has_value());
}

// truncate makes a file of the given length without writing its bytes. One byte over
// kMaxSoundFileBytes is refused with the 64 MiB message, and exactly the cap is read in full.
TEST_F(SoundFileTest, FilesOverTheCapAreRefused) {
    const std::string big = path("big.wav");
    dir.write("big.wav", {});
    ASSERT_EQ(::truncate(big.c_str(), static_cast<off_t>(kMaxSoundFileBytes + 1)), 0);
    std::string error;
    EXPECT_FALSE(readSoundFile(big, error).has_value());
    EXPECT_NE(error.find("larger than 64 MiB"), std::string::npos) << error;
    ASSERT_EQ(::truncate(big.c_str(), static_cast<off_t>(kMaxSoundFileBytes)), 0);
    const auto bytes = readSoundFile(big, error);
    ASSERT_TRUE(bytes.has_value()) << error;
    EXPECT_EQ(bytes->size(), kMaxSoundFileBytes);
}

// Backslashes become slashes and the bytes are converted from code page 932 to UTF-8. A backslash
// byte that is a trail byte stays part of its character, and a lone lead byte at the end is copied
// unchanged.
TEST(HostPath, WindowsNamesBecomeHostPaths) {
    const std::pair<std::string, std::string> cases[] = {
        {"sound\\voice.wav", "sound/voice.wav"},
        {"plain.wav", "plain.wav"},
        // "ソ" is 0x83 0x5C in code page 932: its trail byte is no separator.
        {"\x83\x5C\\a.wav", "\xE3\x82\xBD/a.wav"},
        {"\x89\xB9\\\x90\xBA.wav", "\xE9\x9F\xB3/\xE5\xA3\xB0.wav"},  // 音\声.wav
        {"\x83", "\x83"},                                             // cut short: left alone
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(hostPathFromDataName(name), expected) << name;
    }
}

// The whole path goes through the conversion before opening, so the code page 932 spelling finds
// the UTF-8 directory written above.
TEST_F(SoundFileTest, OpensWindowsNamesThroughTheHostPath) {
    dir.write("\xE9\x9F\xB3/voice.wav", wav);  // 音/voice.wav
    std::string error;
    const auto bytes = readSoundFile(path("\x89\xB9\\voice.wav"), error);
    ASSERT_TRUE(bytes.has_value()) << error;
    EXPECT_EQ(*bytes, wav);
}

}  // namespace
}  // namespace plimbo
