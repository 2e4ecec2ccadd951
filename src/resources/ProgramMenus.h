// The two menu resources: the tray menu 105 ("TTMENU") and the developer
// menu 128 ("POPUP"), with their texts, command identifiers, separators and
// the placeholder items that the window build replaces.
#pragma once

#include <array>

#include "resources/MenuResource.h"
#include "resources/ResourceIds.h"

namespace plimbo::resources {

namespace menu_data {

using Kind = MenuResourceItem::Kind;

// This is the contents of the antialiasing popup: one item, "なし", with command 40200.
inline constexpr std::array<MenuResourceItem, 1> kAntialiasPopup{{
    {Kind::String, 40200, "なし"},
}};

// This popup holds one item with command 40300. Its text says it is rewritten at startup, so the
// string here is not what the user sees.
inline constexpr std::array<MenuResourceItem, 1> kDisplaySizePopup{{
    {Kind::String, 40300, "(ここは起動時に書き換えられる)"},
}};

// There are seventeen entries, three of them separators. Only the two Wii Remote items are
// inactive. Popup entries carry id 0 and reach their items through the span in their last field.
inline constexpr std::array<MenuResourceItem, 17> kTrayPopup{{
    {Kind::String, 40003, "Plimboについて..."},
    {Kind::Separator},
    {Kind::String, 113, "時間よ止まれ"},
    {Kind::String, 40004, "静かにする"},
    {Kind::String, 40005, "最前列へ"},
    {Kind::String, 40006, "半透明"},
    {Kind::String, 40007, "マウスおいかけ"},
    {Kind::Popup, 0, "アンチエイリアシング", false, kAntialiasPopup},
    {Kind::Popup, 0, "表示サイズ", false, kDisplaySizePopup},
    {Kind::String, 40013, "Wii リモコンでヘッドトラッキング", true},
    {Kind::String, 40015, "Wii リモコン設定...", true},
    {Kind::Separator},
    {Kind::String, 40012, "ショートカットへの登録/削除"},
    {Kind::String, 40008, "現状をレジストリに保存する"},
    {Kind::String, 40009, "レジストリ情報を削除する"},
    {Kind::Separator},
    {Kind::String, 40002, "Plimboを終了する"},
}};

// This is the bar of menu 105. Its single popup is named "TTMENU", and that popup's items are
// kTrayPopup.
inline constexpr std::array<MenuResourceItem, 1> kTrayBar{{
    {Kind::Popup, 0, "TTMENU", false, kTrayPopup},
}};

// Commands 40100 to 40105 rise with the frame rate, from 10 to 60 frames per second.
inline constexpr std::array<MenuResourceItem, 6> kFrameRatePopup{{
    {Kind::String, 40100, "10fps"},
    {Kind::String, 40101, "15fps"},
    {Kind::String, 40102, "20fps"},
    {Kind::String, 40103, "25fps"},
    {Kind::String, 40104, "30fps"},
    {Kind::String, 40105, "60fps"},
}};

// This is the developer popup: Play (40000), Stop (40001) and a nested frame-rate popup.
inline constexpr std::array<MenuResourceItem, 3> kDeveloperPopup{{
    {Kind::String, 40000, "Play"},
    {Kind::String, 40001, "Stop"},
    {Kind::Popup, 0, "FrameRate", false, kFrameRatePopup},
}};

inline constexpr std::array<MenuResourceItem, 1> kDeveloperBar{{
    {Kind::Popup, 0, "POPUP", false, kDeveloperPopup},
}};

}  // namespace menu_data

// Each resource pairs an identifier from ResourceIds.h with its bar.
inline constexpr MenuResource kTrayMenuResource{kTrayMenu, menu_data::kTrayBar};
inline constexpr MenuResource kDeveloperMenuResource{kDeveloperMenu, menu_data::kDeveloperBar};

// The menu resource with that identifier, or null.
inline constexpr const MenuResource* menuResource(int id) {
    // Only 105 and 128 give a menu, and any other id gives null, which callers must check.
    if (id == kTrayMenu) {
        return &kTrayMenuResource;
    }
    if (id == kDeveloperMenu) {
        return &kDeveloperMenuResource;
    }
    return nullptr;
}

}  // namespace plimbo::resources
