/*
 * Tests how the program finds a character data file. defaultCharacterFolders turns the user data
 * home, the data-dirs list, the home folder and an asset folder into candidate folders in priority
 * order. chooseDataFile picks a path from an explicit argument or from those candidates, and
 * characterSearchText lists the folders for help output. The ChooseDataFile fixture moves the
 * process into an empty temporary working folder, so relative names such as data.glj resolve
 * there, and restores the previous folder in TearDown.
 */
#include "app/CharacterSearch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace plimbo {
namespace {

namespace fs = std::filesystem;

TEST(CharacterSearch, FoldersFollowTheBaseDirectoryRules) {
    struct Case {
        const char* what;
        CharacterPlaces places;
        std::vector<std::string> folders;
    };
    // The defaults case falls back to home/.local/share and then to /usr/local/share and
    // /usr/share. Once any entry is set, those fallbacks are gone. In the list "x::/b:rel/y", only
    // /b is absolute and non-empty, and a relative asset folder is dropped as well.
    const std::vector<Case> cases = {
        {"defaults",
         {"", "", "/home/u", ""},
         {"/home/u/.local/share/plimbo/default", "/usr/local/share/plimbo/default",
          "/usr/share/plimbo/default"}},
        {"set, in order, trailing slashes dropped",
         {"/d/home/", "/a:/b/", "/home/u", "/src/assets"},
         {"/d/home/plimbo/default", "/a/plimbo/default", "/b/plimbo/default",
          "/src/assets/default"}},
        {"relative and empty entries are ignored",
         {"rel", "x::/b:rel/y", "/home/u", "assets"},
         {"/home/u/.local/share/plimbo/default", "/b/plimbo/default"}},
        {"no home and no data home", {"", "/b", "", ""}, {"/b/plimbo/default"}},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(defaultCharacterFolders(test.places), test.folders) << test.what;
    }
}

// Runs in a fresh working folder with a few candidate character folders.
class ChooseDataFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id in the name keeps concurrent test processes apart, and remove_all clears
        // anything left by an earlier run.
        root_ = fs::temp_directory_path() / ("plimbo-search-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "work");
        previous_ = fs::current_path();
        fs::current_path(root_ / "work");
    }
    void TearDown() override {
        fs::current_path(previous_);
        fs::remove_all(root_);
    }
    std::string folder(const std::string& name, bool withDataFile) {
        fs::create_directories(root_ / name);
        if (withDataFile) {
            std::ofstream(root_ / name / "data.glj") << "x";
        }
        return (root_ / name).string();
    }

    fs::path root_;
    fs::path previous_;
};

TEST_F(ChooseDataFile, TheFirstFolderWithADataFileWins) {
    const std::string empty = folder("empty", false);
    const std::string home = folder("home", true);
    const std::string system = folder("system", true);
    // Order decides, not names: the empty folder has no data.glj and is skipped, and the next
    // candidate wins.
    EXPECT_EQ(chooseDataFile("", {empty, home, system}), home + "/data.glj");
    EXPECT_EQ(chooseDataFile("", {empty, system, home}), system + "/data.glj");
}

TEST_F(ChooseDataFile, DataGljInTheWorkingFolderComesFirst) {
    // The working-folder file beats every candidate and comes back as the bare relative name.
    std::ofstream("data.glj") << "x";
    EXPECT_EQ(chooseDataFile("", {folder("home", true)}), "data.glj");
}

TEST_F(ChooseDataFile, NothingFoundLeavesTheDefaultNameToFail) {
    // A folder named data.glj is no data file.
    fs::create_directories("data.glj");
    // When no candidate holds a regular data.glj, the bare default name is returned, so loading it
    // reports the failure.
    EXPECT_EQ(chooseDataFile("", {folder("empty", false)}), "data.glj");
}

TEST_F(ChooseDataFile, AGivenPathIsTakenAndAFolderNamesItsDataFile) {
    const std::string character = folder("character", true);
    const std::string installed = folder("installed", true);
    // A folder argument, with or without a trailing slash, gets /data.glj appended. A file path is
    // returned as given, and the installed candidate is never chosen over it.
    EXPECT_EQ(chooseDataFile(character, {installed}), character + "/data.glj");
    EXPECT_EQ(chooseDataFile(character + "/", {installed}), character + "/data.glj");
    EXPECT_EQ(chooseDataFile(character + "/other.glj", {installed}), character + "/other.glj");
    // A missing file stays as given, so that its load reports it.
    EXPECT_EQ(chooseDataFile("missing.glj", {installed}), "missing.glj");
}

TEST(CharacterSearch, HelpNamesEveryFolder) {
    const std::string text = characterSearchText({"/a/plimbo/default", "/b/plimbo/default"});
    EXPECT_NE(text.find("/a/plimbo/default/"), std::string::npos);
    EXPECT_NE(text.find("/b/plimbo/default/"), std::string::npos);
}

}  // namespace
}  // namespace plimbo
