// The default character as a Windows author hands it over: its data file
// names "Tex\Face.TGA" and "Sounds\Wave.WAV" for tex/face.tga and
// sounds/wave.wav, and its message table and "message.xml" are in capitals.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "CountingAudioOutput.h"
#include "WindowsCharacterCopy.h"
#include "data/DataFileReader.h"
#include "grammar/CharacterLoad.h"
#include "platform/CharacterFileName.h"
#include "render/TextureLookup.h"
#include "support/FakePlatform.h"
#include "support/TestViewer.h"
#include "xml/MyInternetClass2.h"

namespace plimbo {
namespace {

namespace fs = std::filesystem;

// Copies the default character with Windows-style names into a per-process temporary folder. The
// working directory is restored before the folder is removed, so later tests do not run inside a
// deleted path.
class WindowsCharacter : public ::testing::Test {
  protected:
    void SetUp() override {
        // Saved before anything else, so TearDown can return here after the test changes into
        // folder_.
        previous_ = fs::current_path();
        folder_ = fs::path(::testing::TempDir()) /
                  ("plimbo-windows-character-" + std::to_string(::getpid()));
        std::string error;
        ASSERT_TRUE(assets::makeWindowsCharacterCopy(folder_, error)) << error;
    }
    void TearDown() override {
        fs::current_path(previous_);
        fs::remove_all(folder_);
    }

    fs::path folder_;
    fs::path previous_;
};

TEST_F(WindowsCharacter, FindsItsTexturesSoundsAndMessages) {
    // The program works from the data file's folder (see the snapshot test
    // started from "/").
    fs::current_path(folder_);
    const std::string data = (folder_ / "Data.txt").string();

    testing::TestViewer viewer;
    testing::TestWindow window;
    viewer.window = &window;
    testing::FakeMessageBox messageBox;
    assets::CountingAudioOutput audio;
    // Sounds load only into an opened device. The counting output accepts well-formed buffers
    // without any hardware.
    ASSERT_EQ(openSoundDevice(viewer.sounds, audio), platform::AudioOpenResult::Opened);
    DataFileReader reader;
    ASSERT_TRUE(loadCharacterData(reader, data, viewer, messageBox));

    const std::int32_t wave = viewer.animation.findActionByName("wave");
    ASSERT_GE(wave, 0);
    const ActionRecord& action = viewer.animation.actions[static_cast<std::size_t>(wave)];
    // The action keeps the sound name exactly as the data file writes it, with backslash and
    // capitals. The loaded slot shows the file was still found.
    EXPECT_EQ(action.soundFile, "Sounds\\Wave.WAV");
    EXPECT_TRUE(isSoundLoaded(action.soundSlot, viewer.sounds));
    EXPECT_FALSE(viewer.pending.empty()) << "the greeting of the message table";

    // Lookup diagnostics go to a throwaway temporary file instead of the test's output.
    std::FILE* diagnostics = std::tmpfile();
    const std::vector<TextureChoice> textures =
        lookUpTextures(viewer.model.textureNames, modelTextureSources(viewer.model), diagnostics);
    std::fclose(diagnostics);
    bool face = false;
    for (const TextureChoice& texture : textures) {
        SCOPED_TRACE(texture.name);
        EXPECT_FALSE(texture.missing());
        face = face || texture.name == "Tex\\Face.TGA";
    }
    EXPECT_TRUE(face);

    MyInternetClass2 xml;
    // The lowercase name must still lead to the capitalised message file in the copy.
    EXPECT_TRUE(xml.readFile(platform::findCharacterFile("message.xml")));
    releaseSoundDevice(viewer.sounds);
}

}  // namespace
}  // namespace plimbo
