// Regenerates the default character into a temporary folder and compares it
// with assets/default/ file by file, so the committed assets always are what
// the generator makes (and the generator's output is reproducible).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include "support/ReadFile.h"

namespace {

namespace fs = std::filesystem;

using plimbo::testing::readFile;

std::set<std::string> fileNames(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

class AssetsRegeneration : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ =
            fs::temp_directory_path() /
            ("plimbo-default-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        fs::remove_all(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    int generate(const fs::path& into) const {
        const std::string command =
            std::string("\"") + PLIMBO_MAKE_DEFAULT + "\" \"" + into.string() + "\"";
        return std::system(command.c_str());
    }

    fs::path folder_;
};

TEST_F(AssetsRegeneration, GeneratedFilesEqualTheCommittedOnes) {
    ASSERT_EQ(generate(folder_), 0);
    const fs::path committed = fs::path(PLIMBO_SOURCE_DIR) / "assets" / "default";
    const auto expected = fileNames(committed);
    const auto generated = fileNames(folder_);
    EXPECT_EQ(generated, expected) << "the generator writes other files than assets/default/ holds";
    for (const auto& name : expected) {
        if (generated.count(name) == 0) {
            continue;
        }
        EXPECT_TRUE(readFile(committed / name) == readFile(folder_ / name))
            << name << " differs from the generator's output; regenerate with "
            << "plimbo-make-default assets/default";
    }
}

TEST_F(AssetsRegeneration, RefusesAnUnwritableFolder) {
    // A regular file where the folder should be: the generator says so on
    // its error output and exits with 1 (a crash would give a signal).
    std::ofstream(folder_.string()) << "not a folder";
    const std::string command =
        std::string("\"") + PLIMBO_MAKE_DEFAULT + "\" \"" + folder_.string() + "\" 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char chunk[256];
    while (std::fgets(chunk, sizeof chunk, pipe) != nullptr) {
        output += chunk;
    }
    const int status = ::pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status << ": " << output;
    EXPECT_EQ(WEXITSTATUS(status), 1) << output;
    EXPECT_EQ(output.rfind("plimbo-make-default: ", 0), 0u) << output;
    EXPECT_NE(output.find(folder_.string()), std::string::npos) << output;
    EXPECT_EQ(readFile(folder_), "not a folder") << "the file in the way was overwritten";
    fs::remove(folder_);
}

}  // namespace
