#include "platform/CharacterFileName.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace plimbo::platform {
namespace {

namespace fs = std::filesystem;

// A character's folder as a Windows author's files arrive on a Linux disk,
// made the working folder for the test.
class CharacterFileName : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::path(::testing::TempDir()) / ("plimbo-names-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        for (const char* file : {"tex/face.tga", "sounds/wave.wav", "voice.wav", "Both.tga",
                                 "both.TGA", "BOTH.tga", "Data/Message.txt"}) {
            fs::create_directories((folder_ / file).parent_path());
            std::ofstream(folder_ / file) << file;
        }
        previous_ = fs::current_path();
        fs::current_path(folder_);
    }
    void TearDown() override {
        fs::current_path(previous_);
        fs::remove_all(folder_);
    }

    fs::path folder_;
    fs::path previous_;
};

TEST_F(CharacterFileName, ReadsBackslashesAsSlashesAndIgnoresLetterCase) {
    struct Case {
        const char* name;
        const char* found;
    };
    const Case cases[] = {
        {"tex/face.tga", "tex/face.tga"},  // exact names stay as written
        {"Tex\\Face.TGA", "tex/face.tga"},
        {"TEX/FACE.tga", "tex/face.tga"},
        {"Sounds\\Wave.WAV", "sounds/wave.wav"},
        {"Voice.WAV", "voice.wav"},
        {".\\tex\\\\face.tga", "tex/face.tga"},
        {"data\\message.txt", "Data/Message.txt"},
        // Three files differ only in case: an exact match wins, otherwise
        // the first in sorted (byte) order.
        {"both.TGA", "both.TGA"},
        {"BoTh.TgA", "BOTH.tga"},
        // Nothing matches: the name comes back as the data wrote it.
        {"Tex\\None.tga", "Tex\\None.tga"},
        {"Face.tga", "Face.tga"},
        {"voice.wav\\x", "voice.wav\\x"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(findCharacterFile(c.name), c.found);
    }
}

TEST_F(CharacterFileName, AbsoluteAndParentNamesWorkFromAnywhere) {
    const std::string absolute = (folder_ / "Tex\\FACE.TGA").string();
    EXPECT_EQ(findCharacterFile(absolute), (folder_ / "tex/face.tga").string());
    fs::current_path(folder_ / "sounds");
    EXPECT_EQ(findCharacterFile("..\\TEX\\face.tga"), "../tex/face.tga");
    EXPECT_TRUE(fs::exists(findCharacterFile("..\\TEX\\face.tga")));
}

}  // namespace
}  // namespace plimbo::platform
