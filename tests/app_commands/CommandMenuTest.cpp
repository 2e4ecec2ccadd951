/*
 * Tests CommandMenu, which loads a popup menu resource into a tree of MenuItem values and keeps a
 * table of command handlers apart from that tree. The tests check the exact items of the tray and
 * developer menus, a resource id that loads nothing, how dispatchCommand picks and calls a handler
 * and hands it the current check mark, how check marks are found by id even inside submenus, and
 * how submenus are addressed by a path of positions for lookup and insertion.
 */
#include "app/CommandMenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/ResourceIds.h"

namespace plimbo {
namespace {

using platform::MenuItem;
using Kind = MenuItem::Kind;

// One expected top-level item; the checked state is left out because every item must load
// unchecked.
struct ExpectedItem {
    Kind kind;
    int id;
    const char* text;
    bool enabled;
};

TEST(CommandMenuTest, TrayMenuLoadsWithTheResourceTextsIdsAndSeparators) {
    CommandMenu menu(resources::kTrayMenu);
    ASSERT_TRUE(menu.loadMenu());
    // Separators carry id 0 and empty text. The two submenus also have id 0, and the Wii Remote
    // entries load disabled.
    const std::vector<ExpectedItem> expected = {
        {Kind::Command, 40003, "Plimboについて...", true},
        {Kind::Separator, 0, "", true},
        {Kind::Command, 113, "時間よ止まれ", true},
        {Kind::Command, 40004, "静かにする", true},
        {Kind::Command, 40005, "最前列へ", true},
        {Kind::Command, 40006, "半透明", true},
        {Kind::Command, 40007, "マウスおいかけ", true},
        {Kind::Submenu, 0, "アンチエイリアシング", true},
        {Kind::Submenu, 0, "表示サイズ", true},
        {Kind::Command, 40013, "Wii リモコンでヘッドトラッキング", false},
        {Kind::Command, 40015, "Wii リモコン設定...", false},
        {Kind::Separator, 0, "", true},
        {Kind::Command, 40012, "ショートカットへの登録/削除", true},
        {Kind::Command, 40008, "現状をレジストリに保存する", true},
        {Kind::Command, 40009, "レジストリ情報を削除する", true},
        {Kind::Separator, 0, "", true},
        {Kind::Command, 40002, "Plimboを終了する", true},
    };
    const std::vector<MenuItem>& popup = *menu.popup();
    ASSERT_EQ(popup.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(popup[i].kind, expected[i].kind);
        EXPECT_EQ(popup[i].id, expected[i].id);
        EXPECT_EQ(popup[i].text, expected[i].text);
        EXPECT_EQ(popup[i].enabled, expected[i].enabled);
        EXPECT_FALSE(popup[i].checked);
    }
    // Both submenus start with a single placeholder entry that the viewer replaces when it starts.
    ASSERT_EQ(popup[7].items.size(), 1u);
    EXPECT_EQ(popup[7].items[0].id, 40200);
    EXPECT_EQ(popup[7].items[0].text, "なし");
    ASSERT_EQ(popup[8].items.size(), 1u);
    EXPECT_EQ(popup[8].items[0].id, 40300);
    EXPECT_EQ(popup[8].items[0].text, "(ここは起動時に書き換えられる)");
}

TEST(CommandMenuTest, DeveloperMenuHoldsPlayStopAndTheFrameRates) {
    CommandMenu menu(resources::kDeveloperMenu);
    ASSERT_TRUE(menu.loadMenu());
    const std::vector<MenuItem>& popup = *menu.popup();
    ASSERT_EQ(popup.size(), 3u);
    EXPECT_EQ(popup[0].id, 40000);
    EXPECT_EQ(popup[0].text, "Play");
    EXPECT_EQ(popup[1].id, 40001);
    EXPECT_EQ(popup[1].text, "Stop");
    EXPECT_EQ(popup[2].text, "FrameRate");
    const char* rates[] = {"10fps", "15fps", "20fps", "25fps", "30fps", "60fps"};
    ASSERT_EQ(popup[2].items.size(), 6u);
    for (int k = 0; k < 6; ++k) {
        // The frame-rate items have consecutive ids, 40100 for 10 fps up to 40105 for 60 fps.
        EXPECT_EQ(popup[2].items[static_cast<std::size_t>(k)].id, 40100 + k);
        EXPECT_EQ(popup[2].items[static_cast<std::size_t>(k)].text, rates[k]);
    }
}

TEST(CommandMenuTest, UnknownResourceLoadsNothing) {
    CommandMenu menu(999);
    EXPECT_FALSE(menu.loadMenu());
    EXPECT_FALSE(menu.isLoaded());
    // An empty path means the top level, and it is null here only because nothing loaded.
    EXPECT_EQ(menu.submenuAt({}), nullptr);
    menu.setChecked(40003, true);  // nothing to change, no crash
    EXPECT_FALSE(menu.isChecked(40003));
}

struct Call {
    std::uint16_t id;
    bool wasChecked;
    void* user;
};
// A global so plain function handlers can record into it. first records its arguments; second
// records an all-zero entry, so any call to it would show up as an extra entry.
std::vector<Call> calls;
void first(std::uint16_t id, bool wasChecked, void* user) {
    calls.push_back({id, wasChecked, user});
}
void second(std::uint16_t, bool, void*) {
    calls.push_back({0, false, nullptr});
}

TEST(CommandMenuTest, DispatchHandsTheCheckMarkBeforeTheCallAndTheFirstRegistrationWins) {
    calls.clear();
    CommandMenu menu(resources::kTrayMenu);
    ASSERT_TRUE(menu.loadMenu());
    int user = 0;
    menu.registerCommand(40004, &first, &user);
    // A second handler for the same id does not replace the first; the three recorded calls all
    // come from first.
    menu.registerCommand(40004, &second, nullptr);
    menu.registerCommand(40201, &first, &user);  // registered, but no item holds it

    EXPECT_TRUE(menu.dispatchCommand(40004));
    menu.setChecked(40004, true);
    EXPECT_TRUE(menu.dispatchCommand(40004));
    // Dispatch needs only a registered handler, not a menu item, so it returns true with
    // wasChecked false.
    EXPECT_TRUE(menu.dispatchCommand(40201));
    // False means no handler took the command, even though the item exists.
    EXPECT_FALSE(menu.dispatchCommand(40005));  // an item, but no handler
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_FALSE(calls[0].wasChecked);
    EXPECT_TRUE(calls[1].wasChecked);
    EXPECT_FALSE(calls[2].wasChecked);
    EXPECT_EQ(calls[0].user, &user);
    EXPECT_EQ(calls[0].id, 40004);

    // The table outlives the menu; an unloaded menu has no check marks.
    menu.destroyMenu();
    // Handlers stay registered after destroyMenu, but with no menu the check mark always reads as
    // false.
    EXPECT_TRUE(menu.dispatchCommand(40004));
    EXPECT_FALSE(calls.back().wasChecked);
}

TEST(CommandMenuTest, CheckMarksFindItemsInSubmenusAndKeepTheEnabledState) {
    CommandMenu menu(resources::kTrayMenu);
    ASSERT_TRUE(menu.loadMenu());
    // Checking an item leaves it disabled, so check and enabled states are kept separately.
    menu.setChecked(40013, true);
    EXPECT_TRUE(menu.isChecked(40013));
    EXPECT_FALSE(menu.isEnabled(40013));
    // 40300 sits in the size submenu, so the lookup by id walks nested items.
    menu.setChecked(40300, true);
    EXPECT_TRUE(menu.submenuAt(std::vector<std::size_t>{8})->front().checked);
    menu.setChecked(40300, false);
    EXPECT_FALSE(menu.isChecked(40300));
    EXPECT_FALSE(menu.isChecked(12345));
}

TEST(CommandMenuTest, SubmenusByPositionPathAndItemsInsertedAtTheirEnd) {
    CommandMenu menu(resources::kTrayMenu);
    ASSERT_TRUE(menu.loadMenu());
    const std::vector<std::size_t> sizes{8};
    menu.setItemText(40300, "0.5倍(120×160)");
    // The new item goes after the placeholder at the end of the submenu, so it lands at index 1.
    menu.insertItemAt(sizes, 40301, "1倍(240×320)");
    const std::vector<MenuItem>& submenu = *menu.submenuAt(sizes);
    ASSERT_EQ(submenu.size(), 2u);
    EXPECT_EQ(submenu[0].text, "0.5倍(120×160)");
    EXPECT_EQ(submenu[1].id, 40301);

    // A path step that names a command, runs past the end or goes on from a command gives null,
    // and an insert along such a path does nothing.
    EXPECT_EQ(menu.submenuAt(std::vector<std::size_t>{0}), nullptr);     // a command
    EXPECT_EQ(menu.submenuAt(std::vector<std::size_t>{99}), nullptr);    // past the end
    EXPECT_EQ(menu.submenuAt(std::vector<std::size_t>{8, 0}), nullptr);  // into a command
    menu.insertItemAt(std::vector<std::size_t>{99}, 1, "lost");          // ignored

    // At the top level, 3 is the insert position: the new submenu takes index 3 and the item that
    // was there moves to 4.
    EXPECT_TRUE(menu.insertSubmenuAt({}, 3, "hats"));
    EXPECT_EQ((*menu.popup())[3].kind, Kind::Submenu);
    EXPECT_EQ((*menu.popup())[4].id, 40004);
    EXPECT_TRUE(menu.insertSubmenuAt(std::vector<std::size_t>{3}, 50, "inner"));
    // Inserting into the new empty submenu with 50 still leaves the new submenu at index 0, and it
    // is empty.
    EXPECT_EQ(menu.submenuAt(std::vector<std::size_t>{3, 0})->size(), 0u);
}

}  // namespace
}  // namespace plimbo
