// The program's --snapshot mode run as a user runs it, on the test
// character, whose hats category offers "cap" (the default) and "bare":
// --equipment selects items as their menu command would, and an unknown
// item is refused before anything is drawn.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/ReadFile.h"

namespace plimbo {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;  // the exit code; -1 when it did not exit normally
    std::string output;
};

class SnapshotCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = fs::path(::testing::TempDir()) /
                 ("plimbo-snapshot-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const char* name : {"character.glj", "character.txt"}) {
            fs::copy_file(fs::path(PLIMBO_SOURCE_DIR) / "tests" / "fixtures" / name, folder / name);
        }
    }
    void TearDown() override { fs::remove_all(folder); }

    // plimbo --snapshot FILE [arguments] character.glj, in the folder.
    Outcome snapshot(const std::string& file, const std::vector<std::string>& arguments) const {
        std::string command = "cd '" + folder.string() + "' && '" + PLIMBO_PROGRAM +
                              "' --snapshot '" + file + "' --size 96x128";
        for (const std::string& argument : arguments) {
            command += " '" + argument + "'";
        }
        command += " character.glj 2>&1";
        Outcome run;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (pipe == nullptr) {
            return run;
        }
        char chunk[256];
        while (std::fgets(chunk, sizeof chunk, pipe) != nullptr) {
            run.output += chunk;
        }
        const int status = ::pclose(pipe);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }

    fs::path folder;
};

TEST_F(SnapshotCommand, EquipmentOptionsSelectItemsAsTheirMenuCommandsWould) {
    const Outcome plain = snapshot("plain.png", {});
    ASSERT_EQ(plain.status, 0) << plain.output;
    const Outcome cap = snapshot("cap.png", {"--equipment", "cap"});
    ASSERT_EQ(cap.status, 0) << cap.output;
    const Outcome bare = snapshot("bare.png", {"--equipment", "bare"});
    ASSERT_EQ(bare.status, 0) << bare.output;
    const std::string plainBytes = testing::readFile(folder / "plain.png");
    ASSERT_FALSE(plainBytes.empty());
    // The cap is worn already: choosing it changes nothing. Bare takes it
    // off, which shows.
    EXPECT_TRUE(testing::readFile(folder / "cap.png") == plainBytes);
    EXPECT_FALSE(testing::readFile(folder / "bare.png") == plainBytes);
    // The later choice of an exclusive category wins, as in the menu.
    const Outcome both = snapshot("both.png", {"--equipment", "bare", "--equipment", "cap"});
    ASSERT_EQ(both.status, 0) << both.output;
    EXPECT_TRUE(testing::readFile(folder / "both.png") == plainBytes);
}

TEST_F(SnapshotCommand, AnUnknownEquipmentItemIsRefusedAndNothingIsWritten) {
    const Outcome run = snapshot("shot.png", {"--equipment", "crown"});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("plimbo: no equipment item is named crown"), std::string::npos)
        << run.output;
    EXPECT_FALSE(fs::exists(folder / "shot.png"));
}

}  // namespace
}  // namespace plimbo
