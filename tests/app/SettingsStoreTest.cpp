/*
 * Tests reading, writing and deleting the viewer settings against a file-backed registry in a
 * temporary folder of each test's own. The fixture writes raw values with putValue and reads them
 * with stored, so a test can plant odd values for readSettings or check exactly what writeSettings
 * left. The remaining tests cover how values are read by their size, what happens when the file is
 * damaged, byte-exact strings, and the save and delete menu commands, which ask through a fake
 * message box first.
 */
#include "app/SettingsStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/FileSettingsRegistry.h"
#include "support/FakePlatform.h"

namespace plimbo {
namespace {

namespace fs = std::filesystem;
using platform::RegistryValue;
using platform::ValueType;

// The folder is named after the running test so tests never share files. It is only emptied here,
// not created.
fs::path freshDirectory() {
    const fs::path directory =
        fs::path(::testing::TempDir()) /
        ("settings-" +
         std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(directory);
    return directory;
}

class SettingsStoreTest : public ::testing::Test {
  protected:
    // Removing the folder afterwards also removes any corrupt copy a test has set aside.
    void TearDown() override { fs::remove_all(directory_); }

    void putValue(const std::string& name, const RegistryValue& value) {
        // Opening with true creates the key if it is missing, and close must succeed for the value
        // to count as written.
        auto key = registry_.openKey(kSettingsKey, true);
        ASSERT_TRUE(key);
        key->set(name, value);
        ASSERT_TRUE(key->close());
    }
    // Opening without create leaves a missing key missing, so this reads nullopt both for an
    // absent key and for an absent value.
    std::optional<RegistryValue> stored(const std::string& name) {
        auto key = registry_.openKey(kSettingsKey, false);
        return key ? key->query(name) : std::nullopt;
    }
    // Builds a value from raw bytes, so the string may hold zeros and any other byte.
    static RegistryValue bytes(ValueType type, std::string data) {
        return RegistryValue{type, std::vector<std::uint8_t>(data.begin(), data.end())};
    }

    // directory_ is declared before registry_, so the path already exists as a value when the
    // registry is built from it.
    fs::path directory_ = freshDirectory();
    platform::FileSettingsRegistry registry_{directory_};
};

TEST_F(SettingsStoreTest, MissingKeyKeepsTheDefaults) {
    ViewerSettings settings;
    // With no key, false is returned and nothing in the settings is touched, not even winX, which
    // the test checks stays at its default.
    EXPECT_FALSE(readSettings(settings, registry_));
    EXPECT_EQ(settings, ViewerSettings{});
    EXPECT_EQ(settings.winX, 0);
    EXPECT_EQ(settings.sizeFactor, 10);
    EXPECT_EQ(settings.antialiasSamples, 4);
}

TEST_F(SettingsStoreTest, WrittenSettingsReadBack) {
    ViewerSettings written;
    written.quiet = true;
    written.translucent = true;
    written.winX = -30;
    written.winY = 1040;
    written.sizeFactor = 15;
    written.antialiasSamples = 2;
    written.wiiAngle = 30.5f;
    written.wiiDisplayHeight = -1.5f;
    written.rotXSaved = 12;
    ASSERT_TRUE(writeSettings(written, registry_));

    ViewerSettings read;
    // Every field comes back, including negative coordinates and the fractional Wii values kept as
    // text.
    ASSERT_TRUE(readSettings(read, registry_));
    written.rotXSaved = 0;  // saved, but a new start faces front
    EXPECT_EQ(read, written);
    EXPECT_EQ(stored("rotx"), bytes(ValueType::Dword, std::string("\x0c\0\0\0", 4)));
    // Strings are stored with their text length, without a terminating zero.
    EXPECT_EQ(stored("angle_wiimote"), bytes(ValueType::String, "30.5"));
    EXPECT_EQ(stored("height_display_wiimote"), bytes(ValueType::String, "-1.-5"));
}

TEST_F(SettingsStoreTest, ValuesFollowTheirSizeNotTheirType) {
    putValue("alpha", bytes(ValueType::String, "1"));           // right size, wrong type: taken
    putValue("factor_size", bytes(ValueType::Binary, "\x0f"));  // one byte: 15
    putValue("top_most", bytes(ValueType::Binary, "12345"));    // too long: skipped
    putValue("factor_aa", bytes(ValueType::String, "12345"));   // too long: skipped
    putValue("angle_wiimote", bytes(ValueType::String, "3x0"));
    putValue("distance_leds_wiimote", bytes(ValueType::Dword, std::string("\x1e\0\0\0", 4)));
    putValue("distance_depth_wiimote", bytes(ValueType::String, std::string(2000, '1')));
    putValue("feed_refresh_minutes", bytes(ValueType::Dword, std::string("\x5a\0\0\0", 4)));

    ViewerSettings settings;
    settings.topMost = true;
    // topMost is preset to true so the test can see that the over-long value was skipped rather
    // than read as false.
    ASSERT_TRUE(readSettings(settings, registry_));
    EXPECT_TRUE(settings.translucent);
    EXPECT_EQ(settings.sizeFactor, 15);
    EXPECT_TRUE(settings.topMost);
    EXPECT_EQ(settings.antialiasSamples, 4);
    EXPECT_EQ(settings.wiiAngle, 0.0f);            // not a number: 0
    EXPECT_EQ(settings.wiiLedDistance, 0.0f);      // a number's bytes are no text
    EXPECT_EQ(settings.wiiDistanceDepth, 600.0f);  // longer than the text buffer: skipped
    EXPECT_EQ(settings.feedRefreshMinutes, 90);
}

TEST_F(SettingsStoreTest, ACorruptFileIsNoKeyAndIsKeptAsideWhenReplaced) {
    ViewerSettings good;
    good.winX = 77;
    ASSERT_TRUE(writeSettings(good, registry_));
    const fs::path file = registry_.fileFor(kSettingsKey);
    // Each damaged line breaks the file format in a different way; the file is rewritten inside
    // the loop, so each case starts from a good file.
    for (const std::string damage : {"mouse_trace\tdword\t4\n", "alpha\tdword\t3\t1\n",
                                     "alpha\tfloat\t4\t1\n", "alpha\tsz\t2\t\\x4\n"}) {
        // Appending leaves the good contents in place, so one bad line is enough to reject the
        // whole file.
        std::ofstream(file, std::ios::app) << damage;
        ::testing::internal::CaptureStderr();
        ViewerSettings settings;
        EXPECT_FALSE(readSettings(settings, registry_)) << damage;
        const std::string warning = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(warning.find("ignoring the settings file"), std::string::npos);
        // A rejected file yields all defaults, not the values that came before the damage.
        EXPECT_EQ(settings, ViewerSettings{});
        ASSERT_TRUE(writeSettings(good, registry_));  // the damaged file goes aside
        // The damaged file is kept next to the new one with a .corrupt suffix instead of being
        // lost.
        EXPECT_TRUE(fs::exists(file.string() + ".corrupt"));
        ViewerSettings reread;
        ASSERT_TRUE(readSettings(reread, registry_));
        EXPECT_EQ(reread.winX, 77);
    }
}

TEST_F(SettingsStoreTest, StringsWithAnyBytesSurviveTheFile) {
    // The string holds a tab, a backslash, a newline, a zero byte and high bytes, all of which the
    // file format has to escape to keep them.
    const std::string awkward("a\tb\\c\nd\0e\x80\xff", 11);
    putValue("weird", bytes(ValueType::String, awkward));
    EXPECT_EQ(stored("weird"), bytes(ValueType::String, awkward));
}

// The save command takes the mouse-chase check mark, the window position and the rotation from
// SaveInputs rather than from the settings.
TEST_F(SettingsStoreTest, SaveTakesTheCheckMarksWindowAndRotation) {
    testing::FakeMessageBox messageBox;
    ViewerSettings settings;
    settings.quiet = true;  // the check mark below says otherwise and wins
    SaveInputs inputs;
    inputs.mouseChaseChecked = true;
    inputs.windowLeft = 300;
    inputs.windowTop = 40;
    inputs.rotX = -12.7f;
    inputs.rotY = 95.2f;

    // The first prompt is answered Cancel, so nothing is written.
    messageBox.answers.push_back(platform::MessageResult::Cancel);
    saveSettingsCommand(settings, inputs, registry_, messageBox, nullptr);
    EXPECT_FALSE(stored("mouse_trace"));

    // With no queued answer, the second prompt lets the save go ahead.
    saveSettingsCommand(settings, inputs, registry_, messageBox, nullptr);
    ASSERT_EQ(messageBox.shown.size(), 2u);
    EXPECT_EQ(messageBox.shown[1].text, "現在の設定をレジストリに保存しますか？");
    EXPECT_EQ(messageBox.shown[1].caption, "Registry");
    const auto one = bytes(ValueType::Dword, std::string("\x01\0\0\0", 4));
    const auto zero = bytes(ValueType::Dword, std::string(4, '\0'));
    EXPECT_EQ(stored("mouse_trace"), one);
    // nosound is stored as 0 even though quiet was true in the settings.
    EXPECT_EQ(stored("nosound"), zero);
    EXPECT_EQ(stored("no_connect"), zero);
    EXPECT_EQ(stored("winx"), bytes(ValueType::Dword, std::string("\x2c\x01\0\0", 4)));
    // The rotations are stored as whole numbers, so -12.7 and 95.2 lose their fractions.
    EXPECT_EQ(stored("rotx"), bytes(ValueType::Dword, std::string("\xf4\xff\xff\xff", 4)));
    EXPECT_EQ(stored("roty"), bytes(ValueType::Dword, std::string("\x5f\0\0\0", 4)));
}

TEST_F(SettingsStoreTest, DeleteRemovesTheKeyButNotTheSettingsInMemory) {
    testing::FakeMessageBox messageBox;
    ViewerSettings settings;
    settings.sizeFactor = 20;
    ASSERT_TRUE(writeSettings(settings, registry_));

    // Cancel keeps the stored key, as the next check shows.
    messageBox.answers.push_back(platform::MessageResult::Cancel);
    deleteSettingsCommand(registry_, messageBox, nullptr);
    EXPECT_TRUE(stored("factor_size"));

    deleteSettingsCommand(registry_, messageBox, nullptr);
    EXPECT_EQ(messageBox.shown.back().text, "レジストリ情報を削除しますか？");
    ViewerSettings next;
    // After the confirmed delete, a fresh read finds no key and falls back to the default factor
    // of 10, while the settings in memory keep 20.
    EXPECT_FALSE(readSettings(next, registry_));
    EXPECT_EQ(next.sizeFactor, 10);
    EXPECT_EQ(settings.sizeFactor, 20);
}

TEST_F(SettingsStoreTest, AnUnwritableFolderFailsTheWrite) {
    const fs::path blocker = directory_;
    fs::create_directories(blocker.parent_path());
    // A plain file at the folder's path keeps the registry from making its folder there, so the
    // write fails. The file is removed again afterwards.
    std::ofstream(blocker) << "a file where the folder should be";
    EXPECT_FALSE(writeSettings(ViewerSettings{}, registry_));
    fs::remove(blocker);
}

}  // namespace
}  // namespace plimbo
