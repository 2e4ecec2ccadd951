// Dialog 129, the head-tracking settings: the screen's and the window's
// sizes in pixels and millimetres under "サイズ", and the place of the Wii
// Remote relative to the screen under "画面とリモコンとの位置関係".
#pragma once

#include <array>

#include "resources/DialogTemplate.h"
#include "resources/ResourceIds.h"

namespace plimbo::resources {

// Control identifiers of dialog 129.
inline constexpr int kIdOk = 1;
// Dialog 129 uses these identifiers in its last two controls: 1 for the OK default button and 2
// for the cancel button.
inline constexpr int kIdCancel = 2;
// The screen size in pixels is shown in two Value controls, which the program fills and the user
// cannot edit.
inline constexpr int kWiiScreenWidthPixels = 1044;
inline constexpr int kWiiScreenHeightPixels = 1045;
// In the サイズ group, this is the only field the user types into. The width beside it, 1049, is a
// Value the program writes.
inline constexpr int kWiiPictureHeight = 1040;  // edit, mm
inline constexpr int kWiiPictureWidth = 1049;   // mm
// The window's size appears twice, once in pixels and once in millimetres, and all four controls
// are Values.
inline constexpr int kWiiWindowWidthPixels = 1052;
inline constexpr int kWiiWindowHeightPixels = 1053;
inline constexpr int kWiiWindowWidthMm = 1057;
inline constexpr int kWiiWindowHeightMm = 1058;
// These four Edit fields make up the lower group, and each is followed by a label giving its unit.
inline constexpr int kWiiLedDistance = 1060;     // edit, mm
inline constexpr int kWiiDistanceDepth = 1039;   // edit, mm
inline constexpr int kWiiDistanceHeight = 1017;  // edit, mm
inline constexpr int kWiiAngle = 1018;           // edit, degrees

namespace dialog_data {

using Kind = DialogControl::Kind;

// There are 36 controls, positioned in dialog units. The two group boxes run from x 7 to 253
// inside the 260-unit width. Each label's y is one unit below its 12-unit-high field, as with the
// label at 21 and the field at 20. The buttons end at y 200, which is under the dialog's height of
// 208.
inline constexpr std::array<DialogControl, 36> kWiimoteControls{{
    {Kind::GroupBox, -1, "サイズ", 7, 7, 246, 86},
    {Kind::Label, -1, "モニタ表示画面", 14, 21, 68, 10},
    {Kind::Value, kWiiScreenWidthPixels, "", 84, 20, 50, 12},
    {Kind::Label, -1, "×", 136, 21, 8, 10},
    {Kind::Value, kWiiScreenHeightPixels, "", 146, 20, 50, 12},
    {Kind::Label, -1, "pixel", 200, 21, 30, 10},
    {Kind::Label, -1, "高さ", 24, 37, 58, 10},
    {Kind::Edit, kWiiPictureHeight, "", 84, 36, 44, 12},
    {Kind::Label, -1, "mm", 130, 37, 16, 10},
    {Kind::Label, -1, "幅", 150, 37, 12, 10},
    {Kind::Value, kWiiPictureWidth, "", 164, 36, 54, 12},
    {Kind::Label, -1, "mm", 222, 37, 20, 10},
    {Kind::Label, -1, "ウィンドウサイズ", 14, 55, 68, 10},
    {Kind::Value, kWiiWindowWidthPixels, "", 84, 54, 50, 12},
    {Kind::Label, -1, "×", 136, 55, 8, 10},
    {Kind::Value, kWiiWindowHeightPixels, "", 146, 54, 50, 12},
    {Kind::Label, -1, "pixel", 200, 55, 30, 10},
    {Kind::Value, kWiiWindowWidthMm, "", 84, 70, 50, 12},
    {Kind::Label, -1, "×", 136, 71, 8, 10},
    {Kind::Value, kWiiWindowHeightMm, "", 146, 70, 50, 12},
    {Kind::Label, -1, "mm", 200, 71, 30, 10},
    {Kind::GroupBox, -1, "画面とリモコンとの位置関係", 7, 98, 246, 80},
    {Kind::Label, -1, "LED 同士の距離", 14, 113, 90, 10},
    {Kind::Edit, kWiiLedDistance, "", 108, 112, 40, 12},
    {Kind::Label, -1, "mm", 152, 113, 20, 10},
    {Kind::Label, -1, "距離(奥行き方向)", 14, 129, 90, 10},
    {Kind::Edit, kWiiDistanceDepth, "", 108, 128, 40, 12},
    {Kind::Label, -1, "mm", 152, 129, 20, 10},
    {Kind::Label, -1, "距離(高さ方向)", 14, 145, 90, 10},
    {Kind::Edit, kWiiDistanceHeight, "", 108, 144, 40, 12},
    {Kind::Label, -1, "mm", 152, 145, 20, 10},
    {Kind::Label, -1, "リモコンの角度", 14, 161, 90, 10},
    {Kind::Edit, kWiiAngle, "", 108, 160, 40, 12},
    {Kind::Label, -1, "度", 152, 161, 20, 10},
    {Kind::DefaultButton, kIdOk, "OK", 146, 186, 50, 14},
    {Kind::Button, kIdCancel, "キャンセル", 203, 186, 50, 14},
}};

}  // namespace dialog_data

// The dialog is 260 by 208 dialog units. At four units per average character width, 260 units is
// 65 characters across.
inline constexpr DialogTemplate kWiimoteDialogTemplate{
    kWiimoteDialog, "Wii リモコン ヘッドトラッキング設定", 260, 208, dialog_data::kWiimoteControls};

// The dialog template with that identifier, or null.
inline constexpr const DialogTemplate* dialogTemplate(int id) {
    // Only identifier 129 gives a template, and every other id gives null.
    return id == kWiimoteDialog ? &kWiimoteDialogTemplate : nullptr;
}

}  // namespace plimbo::resources
