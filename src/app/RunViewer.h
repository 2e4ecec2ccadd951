// The program's spine: start-up in its fixed order (settings, the data file
// under the progress window, equipment, "message.xml", the display sizes),
// then window build passes until the user quits. A pass builds the
// character window with its rendering context and balloon, starts the feed
// and the opening action and runs the paced main loop; a change of size or
// anti-aliasing ends the pass with a restart at the same place.
#pragma once

#include <string>

namespace plimbo {

class PlimboViewer;

// Messages of the two fatal start-up errors (caption "ERROR").
inline constexpr const char* kLoadFailedMessage = "ファイル読み込み時にエラー発生";
inline constexpr const char* kNoPixelFormatMessage =
    "表示可能なピクセルフォーマットが見つかりません";
// The sound device exists but refused to play.
inline constexpr const char* kSoundSetupMessage = "DirectSoundの初期化に失敗しました";
inline constexpr const char* kSoundSetupCaption = "ERROR, SetCooperativeLevel";
inline constexpr const char* kWindowTitle = "Plimbo ぷりんぼ";
inline constexpr const char* kWindowClass = "mayaviewer";

// 0 after the user quit (or a frame failed with an error code), -1 when the
// data file could not be loaded, no pixel format was usable or the window
// system made no window.
int runViewer(PlimboViewer& viewer, const std::string& dataFilePath);

// The steps of start-up before the first window build; false (after the
// message) when the data file could not be loaded.
bool startUp(PlimboViewer& viewer, const std::string& dataFilePath);

// One window build pass; false on a fatal error (the message was shown).
bool runWindowBuildPass(PlimboViewer& viewer);

// Tears the pass's window down: rendering context, head tracker, balloon,
// then the window itself, whose destruction ends the program unless the
// pass is a restart.
void teardownWindow(PlimboViewer& viewer);

}  // namespace plimbo
