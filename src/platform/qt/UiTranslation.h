// The program's own texts in the user's language: menus, dialogs, message
// boxes, the tray icon's tip and the usage text. They are written in
// Japanese and stay exactly so under a Japanese locale; every other locale
// gets the English translation built into the program. Texts that come from
// the character (equipment names, balloons) have no translation and pass
// through unchanged.
#pragma once

#include <QLocale>
#include <QString>

#include <string>

class QCoreApplication;

namespace plimbo::platform::qt {

// Installs the translation that fits `locale` into `application` (none for
// Japanese). False when the built-in translation could not be loaded; the
// texts then stay Japanese.
bool installUiTranslation(QCoreApplication& application, const QLocale& locale = QLocale::system());

// `utf8` in the installed language. Besides whole texts, the labels the
// program composes with numbers ("4倍", "2倍(480×640)", "画面いっぱい(576×768)")
// are translated by their pattern.
QString uiText(const std::string& utf8);

// The translation context of every text.
inline constexpr const char* kUiTextContext = "plimbo";

}  // namespace plimbo::platform::qt
