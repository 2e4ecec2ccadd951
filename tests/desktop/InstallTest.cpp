// Installs this build into a staging folder, as a package build does, and
// checks what a desktop finds there: the programs and their manual pages,
// the launcher, the metadata, the icons and the default character, which the
// installed program must find from any folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

const std::string kAppId = PLIMBO_APP_ID;

std::string quoted(const std::string& text) {
    std::string result = "'";
    for (char c : text) {
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return result + "'";
}

struct CommandResult {
    int status = -1;
    std::string output;
};

// Runs a shell command line; its standard output and error together.
CommandResult run(const std::string& command) {
    CommandResult result;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    char buffer[4096];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        result.output.append(buffer, count);
    }
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string readAll(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Width and height from a PNG's header; 0 x 0 when it is no PNG.
std::pair<int, int> pngSize(const fs::path& path) {
    const std::string bytes = readAll(path);
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) {
        return {0, 0};
    }
    auto big = [&](std::size_t at) {
        return (static_cast<unsigned char>(bytes[at]) << 24) |
               (static_cast<unsigned char>(bytes[at + 1]) << 16) |
               (static_cast<unsigned char>(bytes[at + 2]) << 8) |
               static_cast<unsigned char>(bytes[at + 3]);
    };
    return {static_cast<int>(big(16)), static_cast<int>(big(20))};
}

class Installed : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        root_ = fs::temp_directory_path() / ("plimbo-install-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
        const CommandResult install =
            run("DESTDIR=" + quoted((root_ / "stage").string()) + " " + quoted(PLIMBO_CMAKE) +
                " --install " + quoted(PLIMBO_BINARY_DIR) + " --prefix /usr");
        installOutput_ = install.output;
        installed_ = install.status == 0;
    }
    static void TearDownTestSuite() { fs::remove_all(root_); }

    void SetUp() override { ASSERT_TRUE(installed_) << installOutput_; }

    static fs::path usr() { return root_ / "stage/usr"; }

    // Runs the installed program from a new, empty folder with its own XDG
    // data folders, so that nothing of the build or this machine is found.
    static CommandResult runInstalled(const std::string& name, const std::string& arguments,
                                      const std::string& dataDirs) {
        const fs::path folder = root_ / name;
        fs::create_directories(folder / "home");
        return run("cd " + quoted(folder.string()) +
                   " && env -u XDG_DATA_HOME HOME=" + quoted((folder / "home").string()) +
                   " XDG_DATA_DIRS=" + quoted(dataDirs) + " QT_LOGGING_RULES='*=false' " +
                   quoted((usr() / "bin/plimbo").string()) + " " + arguments);
    }

    static inline fs::path root_;
    static inline bool installed_ = false;
    static inline std::string installOutput_;
};

TEST_F(Installed, EveryProgramHasItsManualPage) {
    int programs = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(usr() / "bin")) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(fs::is_regular_file(usr() / "share/man/man1" / (name + ".1.gz"))) << name;
        ++programs;
    }
    EXPECT_TRUE(fs::is_regular_file(usr() / "bin/plimbo"));
    EXPECT_TRUE(fs::is_regular_file(usr() / "bin/plimbo-glj"));
    EXPECT_GT(programs, 1);
}

TEST_F(Installed, TheLauncherAndTheMetadataValidate) {
    const fs::path desktop = usr() / "share/applications" / (kAppId + ".desktop");
    const CommandResult launcher = run("desktop-file-validate " + quoted(desktop.string()));
    // Hints are advice; errors and warnings fail.
    EXPECT_EQ(launcher.status, 0) << launcher.output;
    EXPECT_EQ(launcher.output.find("error:"), std::string::npos) << launcher.output;
    EXPECT_EQ(launcher.output.find("warning:"), std::string::npos) << launcher.output;
    const std::string entry = readAll(desktop);
    EXPECT_NE(entry.find("\nExec=plimbo %f\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nIcon=" + kAppId + "\n"), std::string::npos) << entry;

    const fs::path metainfo = usr() / "share/metainfo" / (kAppId + ".metainfo.xml");
    const CommandResult metadata =
        run("appstreamcli validate --no-net " + quoted(metainfo.string()));
    EXPECT_EQ(metadata.status, 0) << metadata.output;
}

TEST_F(Installed, IconsAtEverySizeShowTheCharacter) {
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        const fs::path icon = usr() / "share/icons/hicolor" / folder / "apps" / (kAppId + ".png");
        EXPECT_EQ(pngSize(icon), std::make_pair(size, size)) << icon;
        // An empty picture of that size compresses to a few dozen bytes.
        EXPECT_GT(fs::exists(icon) ? fs::file_size(icon) : 0, 300u) << icon;
    }
}

TEST_F(Installed, TheProgramFindsTheInstalledCharacterFromAnyFolder) {
    const CommandResult snapshot =
        runInstalled("anywhere", "--snapshot out.png", (usr() / "share").string() + ":/nowhere");
    ASSERT_EQ(snapshot.status, 0) << snapshot.output;
    // The same picture as the character of the source tree.
    const fs::path reference = root_ / "reference.png";
    const CommandResult source =
        run(quoted(PLIMBO_BINARY_DIR "/src/main/plimbo") + " --snapshot " +
            quoted(reference.string()) + " " + quoted(PLIMBO_SOURCE_DIR "/assets/default"));
    ASSERT_EQ(source.status, 0) << source.output;
    const std::string picture = readAll(root_ / "anywhere/out.png");
    EXPECT_FALSE(picture.empty());
    EXPECT_TRUE(picture == readAll(reference)) << "the installed program drew something else";

    const CommandResult version = runInstalled("version", "--version", "/nowhere");
    EXPECT_EQ(version.status, 0) << version.output;
    EXPECT_NE(version.output.find("Plimbo"), std::string::npos);
}

// The textures of a character lie beside its data file, wherever the program
// is started from: a copy whose face is another picture draws differently.
TEST_F(Installed, ACharacterFolderBringsItsOwnTextures) {
    const fs::path copy = root_ / "copy";
    fs::copy(usr() / "share/plimbo/default", copy);
    fs::copy_file(copy / "plate.tga", copy / "face.tga", fs::copy_options::overwrite_existing);
    const CommandResult original = runInstalled(
        "original", "--snapshot out.png " + quoted((usr() / "share/plimbo/default").string()),
        "/nowhere");
    const CommandResult changed =
        runInstalled("changed", "--snapshot out.png " + quoted(copy.string()), "/nowhere");
    ASSERT_EQ(original.status, 0) << original.output;
    ASSERT_EQ(changed.status, 0) << changed.output;
    EXPECT_FALSE(readAll(root_ / "original/out.png") == readAll(root_ / "changed/out.png"));
}

// The program in its build tree falls back on the source tree's character;
// an installed copy never does (below).
TEST_F(Installed, TheBuildTreesProgramFindsTheSourceTreesCharacter) {
    const fs::path folder = root_ / "build-tree";
    fs::create_directories(folder / "home");
    const CommandResult snapshot =
        run("cd " + quoted(folder.string()) + " && env -u XDG_DATA_HOME HOME=" +
            quoted((folder / "home").string()) + " XDG_DATA_DIRS=/nowhere " +
            quoted(PLIMBO_BINARY_DIR "/src/main/plimbo") + " --snapshot out.png");
    EXPECT_EQ(snapshot.status, 0) << snapshot.output;
    EXPECT_TRUE(fs::exists(folder / "out.png"));
}

TEST_F(Installed, WithoutTheDataFolderTheProgramSaysWhereItLooked) {
    const CommandResult snapshot = runInstalled("lost", "--snapshot out.png", "/nowhere");
    EXPECT_NE(snapshot.status, 0);
    EXPECT_NE(snapshot.output.find("/nowhere/plimbo/default/"), std::string::npos)
        << snapshot.output;
    EXPECT_FALSE(fs::exists(root_ / "lost/out.png"));
}

}  // namespace
