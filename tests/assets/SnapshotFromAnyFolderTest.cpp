// The program itself, `plimbo --snapshot`, started from "/" with the data
// file's absolute path: the picture is the one taken in the character's own
// folder, textures and all, also for a character whose data file names its
// files the Windows way.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "WindowsCharacterCopy.h"

namespace plimbo {
namespace {

namespace fs = std::filesystem;

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SnapshotFromAnyFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        scratch_ =
            fs::path(::testing::TempDir()) / ("plimbo-any-folder-" + std::to_string(::getpid()));
        fs::remove_all(scratch_);
        fs::create_directories(scratch_);
    }
    void TearDown() override { fs::remove_all(scratch_); }

    // Runs the snapshot in `folder` for `data`; the picture's bytes, and
    // what the program wrote to stderr in `errors`.
    std::string snapshot(const fs::path& folder, const std::string& data, const std::string& name,
                         std::string& errors) {
        const fs::path picture = scratch_ / (name + ".png");
        const fs::path errorFile = scratch_ / (name + ".err");
        const std::string command = "cd '" + folder.string() +
                                    "' && '" PLIMBO_PROGRAM "' --snapshot '" + picture.string() +
                                    "' --samples 1 '" + data + "' 2>'" + errorFile.string() + "'";
        const int status = std::system(command.c_str());
        errors = readBytes(errorFile);
        EXPECT_EQ(status, 0) << command << "\n" << errors;
        return readBytes(picture);
    }

    fs::path scratch_;
};

TEST_F(SnapshotFromAnyFolder, GivesThePictureTakenInTheCharactersFolder) {
    const fs::path folder = fs::path(PLIMBO_SOURCE_DIR) / "assets" / "default";
    std::string errors;
    const std::string inFolder = snapshot(folder, "data.glj", "in-folder", errors);
    ASSERT_FALSE(inFolder.empty());
    EXPECT_EQ(errors.find("ファイルないよ"), std::string::npos) << errors;

    const std::string fromRoot = snapshot("/", (folder / "data.glj").string(), "root", errors);
    EXPECT_EQ(errors.find("ファイルないよ"), std::string::npos) << errors;
    EXPECT_TRUE(fromRoot == inFolder) << "the picture taken from / differs";

    const fs::path windows = scratch_ / "windows";
    std::string error;
    ASSERT_TRUE(assets::makeWindowsCharacterCopy(windows, error)) << error;
    const std::string windowsNames =
        snapshot("/", (windows / "Data.txt").string(), "windows", errors);
    EXPECT_EQ(errors.find("ファイルないよ"), std::string::npos) << errors;
    EXPECT_TRUE(windowsNames == inFolder) << "the Windows-named character's picture differs";
}

}  // namespace
}  // namespace plimbo
