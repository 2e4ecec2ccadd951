// Runs the plimbo-glj program the way a user would.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Each test gets its own scratch folder, named by process id and test name so that concurrent runs
// and separate tests never share files; TearDown deletes it along with everything the tool wrote.
class PlimboGljTool : public ::testing::Test {
  protected:
    void SetUp() override {
        directory_ = std::filesystem::path(::testing::TempDir()) /
                     ("glj-" + std::to_string(::getpid()) + "-" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(directory_);
    }
    void TearDown() override { std::filesystem::remove_all(directory_); }

    std::string path(const std::string& name) const { return (directory_ / name).string(); }

    void write(const std::string& name, const std::string& bytes) const {
        // Binary mode keeps \r\n bytes as given, and the temporary stream is destroyed at the end
        // of the statement, so the file is flushed and closed before the tool runs.
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        // A file that does not exist reads as an empty string.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Exit status of the tool; its standard error lands in `errors`.
    int run(const std::string& arguments) {
        const std::string errorFile = path("stderr");
        // Standard output is thrown away and standard error goes to a file in the scratch folder,
        // which is read back into errors after the tool exits.
        const std::string command =
            std::string(PLIMBO_GLJ_PATH) + " " + arguments + " >/dev/null 2>" + errorFile;
        const int status = std::system(command.c_str());
        errors = read("stderr");
        // A tool killed by a signal yields -1 instead of an exit code.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::filesystem::path directory_;
    std::string errors;
};

TEST_F(PlimboGljTool, EncodeThenDecodeGivesTheSameBytes) {
    // Mixes \r\n, a blank line, a lone \r and a last line without a newline, so a round trip must
    // keep every line ending byte for byte.
    const std::string text = "time: 1 30\r\n\r\nmesh body World\n  v 1 2 3\rFILE: x\nend";
    write("plain.txt", text);
    for (const char* stored : {"data.glj", "data.glk"}) {
        ASSERT_EQ(run("encode " + path("plain.txt") + " " + path(stored)), 0) << errors;
        EXPECT_NE(read(stored), text);
        ASSERT_EQ(run("decode " + path(stored) + " " + path("back.txt")), 0) << errors;
        EXPECT_EQ(read("back.txt"), text) << stored;
    }
    EXPECT_EQ(read("data.glk").substr(read("data.glk").find("FILE: ")), "FILE: x\nend");
}

TEST_F(PlimboGljTool, RefusalsWriteNothingAndFail) {
    write("plain.txt", "ok\nbad \x0b here\n");
    EXPECT_NE(run("encode " + path("plain.txt") + " " + path("data.glj")), 0);
    EXPECT_NE(errors.find("line 2, column 5"), std::string::npos) << errors;
    EXPECT_FALSE(std::filesystem::exists(path("data.glj")));

    write("good.txt", "ok\n");
    EXPECT_NE(run("encode " + path("good.txt") + " " + path("data.txt")), 0);
    EXPECT_NE(errors.find("plain text"), std::string::npos) << errors;
    EXPECT_FALSE(std::filesystem::exists(path("data.txt")));

    EXPECT_NE(run("decode " + path("missing.glj") + " " + path("out.txt")), 0);
    EXPECT_NE(errors.find("missing.glj"), std::string::npos) << errors;
    EXPECT_NE(run("frobnicate a b"), 0);
    EXPECT_EQ(run("--help"), 0);
}

}  // namespace
