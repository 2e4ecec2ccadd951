// The autostart entry: Exec quoting read back by the Desktop Entry rules,
// the entry file created and removed, and the optical-disc test on
// mountinfo text.
#include "platform/qt/XdgAutostart.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace plimbo::platform::qt {
namespace {

namespace fs = std::filesystem;

// How a launcher reads an Exec value: first the string escapes, then the
// quoted arguments with their backslash escapes, %% as a literal %.
std::vector<std::string> readExec(const std::string& value) {
    // The first pass undoes the string-value escapes: \s, \n, \t and \r become their characters,
    // any other escaped character, a backslash included, stands for itself, and a backslash at the
    // very end is kept.
    std::string unescaped;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            const char next = value[++i];
            unescaped += next == 'n'   ? '\n'
                         : next == 't' ? '\t'
                         : next == 'r' ? '\r'
                         : next == 's' ? ' '
                                       : next;
        } else {
            unescaped += value[i];
        }
    }
    std::vector<std::string> arguments;
    std::size_t i = 0;
    while (i < unescaped.size()) {
        if (unescaped[i] == ' ') {
            ++i;
            continue;
        }
        EXPECT_EQ(unescaped[i], '"') << "unquoted argument in " << value;
        std::string argument;
        for (++i; i < unescaped.size() && unescaped[i] != '"'; ++i) {
            if (unescaped[i] == '\\') {
                const char next = unescaped[++i];
                EXPECT_TRUE(next == '"' || next == '`' || next == '$' || next == '\\');
                argument += next;
            } else if (unescaped[i] == '%') {
                EXPECT_EQ(unescaped[++i], '%') << "field code in " << value;
                argument += '%';
            } else {
                argument += unescaped[i];
            }
        }
        ++i;  // the closing quote
        arguments.push_back(argument);
    }
    return arguments;
}

// Returns the value of the first line that starts with key followed by '=', or an empty string if
// none does; rfind from position 0 tests only the prefix, and the '=' keeps a longer key that
// starts with the same letters from matching.
std::string keyOf(const std::string& text, const std::string& key) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind(key + "=", 0) == 0) {
            return line.substr(key.size() + 1);
        }
    }
    return {};
}

TEST(XdgAutostartTest, HostilePathsStartAsTheyAreAndAddNoArguments) {
    // Each path is used once as the sole argument and once as the executable, and must come back
    // unchanged with nothing added, so shell characters and field codes have to stay literal.
    const std::vector<std::string> hostile = {
        "/opt/my plimbo/plimbo",
        "data \"quoted\" name.glj",
        "$(touch /tmp/owned) `id` $HOME",
        "100% %f %U %%",
        "back\\slash\\\\two",
        "semi;colon|pipe&amp>out<in*?#~()",
        "new\nline\ttab",
        "'single'",
        " leading blank",
        "かわいい/データ.glj",
    };
    for (const std::string& path : hostile) {
        SCOPED_TRACE(path);
        AutostartEntry entry{
            "/usr/bin/plimbo", {path}, "/home/u/work dir", "Plimboへのショートカット"};
        const std::optional<std::string> text = desktopEntryText(entry);
        ASSERT_TRUE(text);
        // One line per key: no escape lets a value end its line.
        EXPECT_EQ(std::count(text->begin(), text->end(), '\n'), 7);
        EXPECT_EQ(readExec(keyOf(*text, "Exec")),
                  (std::vector<std::string>{"/usr/bin/plimbo", path}));
        entry.executable = path;
        EXPECT_EQ(readExec(keyOf(*desktopEntryText(entry), "Exec")).front(), path);
    }
    EXPECT_EQ(quoteExecArgument("a\"b`c$d\\e%f"), "\"a\\\"b\\`c\\$d\\\\e%%f\"");
    // The leading space becomes \s, the backslash is doubled and the newline becomes \n.
    EXPECT_EQ(escapeStringValue(" /x\\y\n"), "\\s/x\\\\y\\n");
}

// Name stays Plimbo while Comment takes the entry's description, and the working directory goes to
// Path with its backslash doubled as a string escape.
TEST(XdgAutostartTest, EntryNamesTheWorkingDirectoryAndDescription) {
    const AutostartEntry entry{
        "/usr/bin/plimbo", {"data.glj"}, "/home/u/a\\b", "Plimboへのショートカット"};
    const std::string text = *desktopEntryText(entry);
    EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
    EXPECT_EQ(keyOf(text, "Type"), "Application");
    EXPECT_EQ(keyOf(text, "Name"), "Plimbo");
    EXPECT_EQ(keyOf(text, "Comment"), "Plimboへのショートカット");
    EXPECT_EQ(keyOf(text, "Path"), "/home/u/a\\\\b");
}

TEST(XdgAutostartTest, TextsAnEntryCannotCarryAreRefused) {
    // An argument with a control byte, a name that is not valid UTF-8 and a working directory
    // holding DEL each make desktopEntryText return no text.
    EXPECT_FALSE(desktopEntryText({"/usr/bin/plimbo", {std::string("a\x01", 2)}, "/", ""}));
    EXPECT_FALSE(desktopEntryText({"/usr/bin/plimbo", {"\x82\xa0.glj"}, "/", ""}));  // Shift_JIS
    EXPECT_FALSE(desktopEntryText({"/usr/bin/plimbo", {"x"}, "/\x7f", ""}));
}

TEST(XdgAutostartTest, ToggleCreatesThenRemovesTheFileInTheAutostartFolder) {
    // The config/autostart folder does not exist yet, so createEntry has to create it.
    const fs::path home = fs::path(::testing::TempDir()) / "plimbo-autostart";
    fs::remove_all(home);
    const fs::path folder = home / "config" / "autostart";
    XdgAutostart autostart(folder.string());
    // entryExists is compared with a bool here and with std::nullopt later, so it can also report
    // that the entry's location is unknown.
    ASSERT_EQ(autostart.entryExists(), false);
    const AutostartEntry entry{*autostart.executablePath(),
                               {"my data.glj"},
                               *autostart.currentDirectory(),
                               "Plimboへのショートカット"};
    // The entry uses the real executable path and the current directory as the program reports
    // them.
    ASSERT_TRUE(autostart.createEntry(entry));
    EXPECT_EQ(autostart.entryExists(), true);
    const fs::path file = folder / "Plimbo.desktop";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(fs::directory_iterator(folder)->path(), file);  // no temporary left
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), *desktopEntryText(entry));
    EXPECT_EQ(entry.executable.front(), '/');
    ASSERT_TRUE(autostart.removeEntry());
    EXPECT_EQ(autostart.entryExists(), false);
    // Removing an entry that is no longer there fails.
    EXPECT_FALSE(autostart.removeEntry());
    fs::remove_all(home);
}

TEST(XdgAutostartTest, FolderFollowsXdgConfigHomeThenHome) {
    // Both variables are saved first and restored at the end, because the cases below overwrite
    // and unset them.
    const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
    const char* savedHome = std::getenv("HOME");
    const std::string config = savedConfig ? savedConfig : "";
    const std::string home = savedHome ? savedHome : "";
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(XdgAutostart().entryPath(), "/cfg/autostart/Plimbo.desktop");
    // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules require, and the
    // folder falls back to HOME/.config.
    setenv("XDG_CONFIG_HOME", "relative", 1);
    setenv("HOME", "/home/u", 1);
    EXPECT_EQ(XdgAutostart().entryPath(), "/home/u/.config/autostart/Plimbo.desktop");
    unsetenv("XDG_CONFIG_HOME");
    // With neither variable set there is no folder, so both entryPath and entryExists give
    // std::nullopt.
    unsetenv("HOME");
    EXPECT_EQ(XdgAutostart().entryPath(), std::nullopt);
    EXPECT_EQ(XdgAutostart().entryExists(), std::nullopt);
    savedConfig ? setenv("XDG_CONFIG_HOME", config.c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
    savedHome ? setenv("HOME", home.c_str(), 1) : unsetenv("HOME");
}

constexpr const char* kMountInfo =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "30 22 11:0 / /media/cdrom ro,nosuid master:2 - iso9660 /dev/sr0 ro\n"
    "31 22 11:1 / /media/dvd\\040disc ro - udf /dev/sr1 ro\n"
    "32 22 8:17 / /media/stick rw - udf /dev/sdb1 rw\n"
    "33 30 0:40 / /media/cdrom/inner rw - tmpfs tmpfs rw\n"
    "34 22 0:41 / /mnt rw - tmpfs tmpfs rw\n"
    "35 22 11:0 / /mnt ro - iso9660 /dev/sr0 ro\n"
    "garbage line\n"
    "36 22\n";

TEST(XdgAutostartTest, OpticalDiscsAreReadOnlyIso9660OrUdfMounts) {
    struct Case {
        const char* directory;
        bool optical;
    };
    // By these cases, the deciding mount is the deepest one whose mount point contains the
    // directory by whole path components (the later one when two share a point), and it must be
    // read-only and iso9660 or udf; /media/cdromx is therefore not under /media/cdrom.
    const Case cases[] = {
        {"/home/u", false},
        {"/media/cdrom", true},
        {"/media/cdrom/data", true},
        {"/media/cdromx", false},
        {"/media/dvd disc/x", true},
        {"/media/stick", false},          // udf written to a stick
        {"/media/cdrom/inner/x", false},  // a mount on top of the disc
        {"/mnt/x", true},                 // the later mount of the same point
    };
    for (const Case& c : cases) {
        EXPECT_EQ(onOpticalDisc(kMountInfo, c.directory), c.optical) << c.directory;
    }
    // Empty mountinfo text holds no mounts, so even / is not on a disc.
    EXPECT_FALSE(onOpticalDisc("", "/"));
}

}  // namespace
}  // namespace plimbo::platform::qt
