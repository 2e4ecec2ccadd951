// The program's commands: the handlers of the tray menu and the developer
// menu with their exact effects, their registration at each window build,
// the submenus built at run time (anti-aliasing modes, display sizes, the
// connect-now item, the equipment tree) and the menus' opening.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/MainWindowGeometry.h"

namespace plimbo {

class EquipmentCategory;
class PlimboViewer;

namespace command {
inline constexpr std::uint16_t kAbout = 40003;
inline constexpr std::uint16_t kStopTime = 113;
inline constexpr std::uint16_t kQuiet = 40004;
inline constexpr std::uint16_t kTopMost = 40005;
inline constexpr std::uint16_t kTranslucent = 40006;
inline constexpr std::uint16_t kMouseChase = 40007;
inline constexpr std::uint16_t kAntialiasBase = 40200;
inline constexpr std::uint16_t kDisplaySizeBase = 40300;
inline constexpr std::uint16_t kHeadTracking = 40013;
inline constexpr std::uint16_t kHeadTrackingSettings = 40015;
inline constexpr std::uint16_t kStartupShortcut = 40012;
inline constexpr std::uint16_t kSaveSettings = 40008;
inline constexpr std::uint16_t kDeleteSettings = 40009;
inline constexpr std::uint16_t kQuit = 40002;
inline constexpr std::uint16_t kConnectNow = 115;
inline constexpr std::uint16_t kNoConnect = 117;  // no menu holds it
inline constexpr std::uint16_t kPlay = 40000;
inline constexpr std::uint16_t kStop = 40001;
inline constexpr std::uint16_t kFrameRateBase = 40100;
inline constexpr std::uint16_t kEquipmentBase = 40400;
}  // namespace command

inline constexpr const char* kAboutCaption = "About...";
inline constexpr const char* kAboutText =
    "       --- Plimbo 2008冬 Version ---       \nDRAW on idle\n\n操作:\n"
    "    マウス左ボタンで移動\n    マウス右ボタンで回転\n    スペースキーで動作停止";
inline constexpr const char* kConnectNowText = "RSSサーバへ直ちに接続";
// Menus deeper than this, and equipment items whose identifier would not
// fit the 16-bit command range, are left out of the equipment submenu.
inline constexpr std::size_t kMaxEquipmentMenuDepth = 16;

// Every command of the tray menu and of the developer menu (an identifier
// registered before keeps its first handler).
void registerCommands(PlimboViewer& viewer);
// The connect-now item at the end of the tray menu, when a feed address is set.
void addConnectNowItem(PlimboViewer& viewer);
// The anti-aliasing and display-size submenus of the loaded tray menu.
void buildRunTimeSubmenus(PlimboViewer& viewer);
// The display-size submenu again from the viewer's displaySizes, after the
// character moved onto a monitor of another size: the entries of the old
// list give way to the new ones, the current scale checked.
void refreshDisplaySizeItems(PlimboViewer& viewer);
// Adds the category's children to the developer menu's submenu at `path`,
// numbering items from 40400 + nextIndex depth first; returns the next index.
std::int32_t buildEquipmentMenu(PlimboViewer& viewer, const std::vector<std::size_t>& path,
                                EquipmentCategory& category, std::int32_t nextIndex);

// A chosen command goes to the tray menu's table, else the developer menu's.
void dispatchMenuCommand(PlimboViewer& viewer, int id);
// Opens the developer menu with its bottom edge at the screen point, with
// the frame-rate check mark and the equipment submenu, and runs the choice.
void openDeveloperMenu(PlimboViewer& viewer, platform::ScreenPoint at);
// Opens the tray menu above the point and runs the choice.
void openTrayMenu(PlimboViewer& viewer, platform::ScreenPoint at);

}  // namespace plimbo
