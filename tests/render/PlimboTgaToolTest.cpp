/*
 * Runs the plimbo-tga tool as a child process through the shell. Its stdout and stderr go to files
 * in a temporary directory, which are read back. One test converts a picture built with TgaBuilder
 * and reads the PNG back with libpng. The other checks the usage text and the failure messages,
 * with exit status 2 for bad arguments and 1 for bad files.
 */
#include <png.h>
#include <sys/wait.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "TgaBuilder.h"

namespace plimbo {
namespace {

using testing::HasSubstr;

struct ToolRun {
    // Stays -1 when the tool did not exit normally, for example when a signal ended it.
    int status = -1;
    std::string out;
    std::string err;
};

// A file that cannot be opened yields an empty string.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the tool with `arguments` (already quoted for the shell).
ToolRun runTool(const test::TempDir& dir, const std::string& arguments) {
    const std::string out = dir.file("stdout.txt");
    const std::string err = dir.file("stderr.txt");
    // PLIMBO_TGA_TOOL gives the tool's path. It and the redirect targets are single-quoted so
    // paths with spaces stay one word. arguments go in as they are, so callers quote them. Each
    // run overwrites the same two capture files.
    const std::string command =
        std::string("'") + PLIMBO_TGA_TOOL + "' " + arguments + " >'" + out + "' 2>'" + err + "'";
    const int raw = std::system(command.c_str());
    ToolRun run;
    // WIFEXITED and WEXITSTATUS decode the wait status that std::system returns.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = slurp(out);
    run.err = slurp(err);
    return run;
}

TEST(PlimboTgaTool, WritesTheDecodedPictureWithStraightAlpha) {
    test::TempDir dir;
    // 3 x 5, top-left origin, 32 bits with alpha: opaque red on the top row,
    // half-transparent green elsewhere.
    test::TgaBuilder tga{.width = 3, .height = 5, .depth = 32, .descriptor = 0x28};
    // With a top-left origin and width 3, the first three pixels form the top row.
    for (int i = 0; i < 15; ++i) {
        tga.pixels({i < 3 ? 0xFFFF0000u : 0x8000C800u});
    }
    const std::string input = dir.write("skin.tga", tga.bytes());
    const std::string output = dir.file("skin.png");
    const ToolRun run = runTool(dir, "'" + input + "' '" + output + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("3 x 5 (scaled to 4 x 8 when uploaded)"));

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, output.c_str()), 0);
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr), 0);
    EXPECT_EQ(image.width, 3u);
    EXPECT_EQ(image.height, 5u);
    // Row 0 of the PNG is the top row. 200 at alpha 128 is stored as 100 and
    // comes back as 199.
    EXPECT_EQ(std::vector<std::uint8_t>(rgba.begin(), rgba.begin() + 4),
              (std::vector<std::uint8_t>{255, 0, 0, 255}));
    // The last four bytes are the bottom-right pixel. 200 premultiplied at alpha 128 and kept as
    // 100 comes back as 100 * 255 / 128 = 199.2, so 199.
    EXPECT_EQ(std::vector<std::uint8_t>(rgba.end() - 4, rgba.end()),
              (std::vector<std::uint8_t>{0, 199, 0, 128}));
}

TEST(PlimboTgaTool, ExplainsUsageAndFailures) {
    test::TempDir dir;
    // Four bytes are too few for a TGA header.
    const std::uint8_t broken[] = {0, 0, 2, 0};
    const std::string bad = dir.write("bad.tga", broken);
    struct Case {
        const char* what;
        std::string arguments;
        int status;
        const char* out;
        const char* err;
    };
    const Case cases[] = {
        {"help", "--help", 0, "Usage: plimbo-tga INPUT.tga OUTPUT.png", ""},
        {"no arguments", "", 2, "", "expected an input TGA file and an output PNG file"},
        {"unknown option", "--fast a b", 2, "", "unknown option --fast"},
        {"missing input", "'" + dir.file("none.tga") + "' out.png", 1, "",
         "none.tga: cannot open (No such file or directory)"},
        {"malformed input", "'" + bad + "' '" + dir.file("bad.png") + "'", 1, "",
         "bad.tga: the header is cut short"},
    };
    for (const Case& c : cases) {
        const ToolRun run = runTool(dir, c.arguments);
        EXPECT_EQ(run.status, c.status) << c.what;
        // HasSubstr of an empty string always matches, so "" in a case leaves that stream
        // unchecked.
        EXPECT_THAT(run.out, HasSubstr(c.out)) << c.what;
        EXPECT_THAT(run.err, HasSubstr(c.err)) << c.what;
    }

    test::TgaBuilder tga;
    tga.pixels({0x123456});
    const std::string good = dir.write("good.tga", tga.bytes());
    // The input is valid here; the failure comes from the output directory not existing, giving
    // status 1 and "cannot create".
    const ToolRun run = runTool(dir, "'" + good + "' '" + dir.file("absent/out.png") + "'");
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.err, HasSubstr("absent/out.png: cannot create"));
}

}  // namespace
}  // namespace plimbo
