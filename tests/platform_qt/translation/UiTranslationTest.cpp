// The tray menu, the head-tracking dialog, the message boxes and the tray
// tip in the locale's language: English under LANG=C.UTF-8, the program's
// own Japanese under LANG=ja_JP.UTF-8 (PLIMBO_TEST_LANGUAGE says which).
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandMenu.h"
#include "app/MailNotification.h"
#include "app/RunViewer.h"
#include "app/StartupShortcut.h"
#include "app/ViewerCommands.h"
#include "app/ViewerTray.h"
#include "feed/FeedApply.h"
#include "platform/qt/QtPopupMenus.h"
#include "platform/qt/UiTranslation.h"
#include "render/RenderContext.h"
#include "resources/ProgramMenus.h"
#include "resources/ResourceIds.h"
#include "resources/WiimoteDialogTemplate.h"

namespace plimbo::platform::qt {
namespace {

// True only when PLIMBO_TEST_LANGUAGE is exactly "en". An unset variable or any other value
// selects the Japanese expectations, so a run without it checks that the program's own texts come
// through unchanged.
bool english() {
    const char* language = std::getenv("PLIMBO_TEST_LANGUAGE");
    return language != nullptr && std::string(language) == "en";
}

// Each test gets a fresh QApplication with the translation installed in SetUp. TearDown destroys
// it before the next test builds its own, so no test sees a translator left over from another.
class UiTranslation : public ::testing::Test {
  protected:
    void SetUp() override {
        // QApplication keeps a reference to argc and the argv pointers for its whole life. That is
        // why they are fixture members declared before application_: members are destroyed in
        // reverse order, so they outlive it.
        application_ = std::make_unique<QApplication>(argc_, argv_);
        // A false return means no translation could be installed. Asserting here stops the test
        // before any caption is compared against the wrong language.
        ASSERT_TRUE(installUiTranslation(*application_));
    }
    void TearDown() override { application_.reset(); }

  private:
    int argc_ = 1;
    char name_[24] = "qt_translation_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> application_;
};

// Every caption of `menu` and its submenus, in menu order.
void collectCaptions(const QMenu& menu, std::vector<std::string>& captions) {
    // Walks depth first and skips separators. A submenu's own caption is pushed before the
    // captions of its items, so the list reads like the menu from top to bottom with every submenu
    // opened.
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            continue;
        }
        captions.push_back(action->text().toStdString());
        if (action->menu() != nullptr) {
            collectCaptions(*action->menu(), captions);
        }
    }
}

TEST_F(UiTranslation, TheTrayMenuSpeaksTheLocalesLanguage) {
    CommandMenu tray(resources::kTrayMenu);
    // The item edits below address items of the loaded menu, so loading must succeed first.
    ASSERT_TRUE(tray.loadMenu());
    // As the window build fills the display sizes and the feed command.
    tray.setItemText(40300, "2倍(480×640)");
    tray.insertItemAt({}, 115, kConnectNowText);
    // buildQMenu turns the popup into real Qt actions, and the captions are read from those, after
    // uiText has translated them.
    const std::unique_ptr<QMenu> menu = buildQMenu(*tray.popup());
    std::vector<std::string> captions;
    collectCaptions(*menu, captions);

    // The lists are compared in order: the inserted feed command must come last and the size
    // caption right after "Display size". A translation that moves or drops an item fails just as
    // a wrong word does.
    const std::vector<std::string> expected =
        english() ? std::vector<std::string>{"About Plimbo...",
                                             "Stop time",
                                             "Quiet",
                                             "Always on top",
                                             "Translucent",
                                             "Follow the mouse",
                                             "Anti-aliasing",
                                             "None",
                                             "Display size",
                                             "2× (480×640)",
                                             "Head tracking with the Wii Remote",
                                             "Wii Remote settings...",
                                             "Start with the session on/off",
                                             "Save the settings",
                                             "Delete the saved settings",
                                             "Quit Plimbo",
                                             "Fetch the feed now"}
                  : std::vector<std::string>{"Plimboについて...",
                                             "時間よ止まれ",
                                             "静かにする",
                                             "最前列へ",
                                             "半透明",
                                             "マウスおいかけ",
                                             "アンチエイリアシング",
                                             "なし",
                                             "表示サイズ",
                                             "2倍(480×640)",
                                             "Wii リモコンでヘッドトラッキング",
                                             "Wii リモコン設定...",
                                             "ショートカットへの登録/削除",
                                             "現状をレジストリに保存する",
                                             "レジストリ情報を削除する",
                                             "Plimboを終了する",
                                             "RSSサーバへ直ちに接続"};
    EXPECT_EQ(captions, expected);
}

// A text with no translation would show Japanese to an English reader: each
// Japanese text the program shows must have one, and the Japanese reader
// sees each exactly as written.
TEST_F(UiTranslation, EveryJapaneseTextOfTheProgramIsTranslatedOrKept) {
    // The program's constant messages, then literals written at the place they are shown, then
    // samples of sizes composed with numbers. The tray menu captions and the dialog texts are
    // appended below.
    std::vector<std::string> texts = {
        kLoadFailedMessage, kNoPixelFormatMessage, kSoundSetupMessage, kOpticalDiscMessage,
        kAboutText, kConnectNowText, kTrayTip, kNewMailMessage, kFeedTransportMessage,
        kFeedOtherMessage, kContextFailedMessage,
        // Written where they are shown.
        "現在の設定をレジストリに保存しますか？", "レジストリ情報を削除しますか？",
        "Wii リモコンが見つかりません", "メッセージを設定するアクションがありません: id=7",
        // Composed with numbers.
        "4倍", "1.5倍(360×480)", "画面いっぱい(576×768)"};
    // An explicit stack instead of recursion: each item's text is taken and its children are
    // pushed, so a caption at any depth is checked. Visiting order does not matter because each
    // text is judged alone.
    std::vector<const resources::MenuResourceItem*> pending;
    for (const resources::MenuResourceItem& item : resources::kTrayMenuResource.bar) {
        pending.push_back(&item);
    }
    while (!pending.empty()) {
        const resources::MenuResourceItem* item = pending.back();
        pending.pop_back();
        texts.push_back(item->text);
        for (const resources::MenuResourceItem& child : item->items) {
            pending.push_back(&child);
        }
    }
    // The dialog title and every control text join the list. Any of them in plain ASCII is then
    // checked only under Japanese.
    texts.push_back(resources::kWiimoteDialogTemplate.title);
    for (const resources::DialogControl& control : resources::kWiimoteDialogTemplate.controls) {
        texts.push_back(control.text);
    }
    for (const std::string& text : texts) {
        // Kana, kanji and full-width forms; "×" reads the same in English.
        const QString source = QString::fromStdString(text);
        // Looks at UTF-16 code units, so any unit at or above U+3000 marks the text as Japanese.
        // "×" is U+00D7, below that line, so on its own it does not demand a translation.
        const bool japanese = std::any_of(source.begin(), source.end(),
                                          [](QChar c) { return c.unicode() >= 0x3000; });
        const QString shown = uiText(text);
        // Under Japanese every text, Japanese or not, must come back exactly as written. Under
        // English only Japanese texts are checked, so ASCII texts may pass through unchanged.
        if (!english()) {
            EXPECT_EQ(shown.toStdString(), text);
        } else if (japanese) {
            EXPECT_NE(shown.toStdString(), text) << "no English for " << text;
            // A translation that still contains "倍" has only partly rewritten a size composed with
            // numbers, so it counts as missing.
            EXPECT_EQ(shown.toStdString().find("倍"), std::string::npos) << text;
        }
    }
}

// Names that come from a loaded character are not program texts. uiText must return them untouched
// in either language, including "3倍速", which contains "倍" but is not a composed size.
TEST_F(UiTranslation, TextsFromTheCharacterPassThrough) {
    for (const char* name : {"ベレー帽", "めがね", "Crown", "3倍速"}) {
        EXPECT_EQ(uiText(name).toStdString(), name);
    }
}

}  // namespace
}  // namespace plimbo::platform::qt
