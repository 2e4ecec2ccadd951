// QMenu built from the program's menu entries, the template dialog 129 and
// the tray icon's picture, on the offscreen platform.
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/QtPopupMenus.h"
#include "platform/qt/QtTemplateDialog.h"
#include "platform/qt/QtTrayIcons.h"
#include "platform/qt/XRandrDisplayModes.h"
#include "resources/TrayIcon.h"
#include "resources/WiimoteDialogTemplate.h"

namespace plimbo::platform::qt {
namespace {

// Each test builds its own QApplication in SetUp and destroys it in TearDown, since QMenu and the
// dialog widgets need one to exist and Qt allows only one at a time.
class QtMenusTest : public ::testing::Test {
  protected:
    void SetUp() override { application_ = std::make_unique<QApplication>(argc_, argv_); }
    void TearDown() override { application_.reset(); }

  private:
    // QApplication keeps using argc and argv for its whole life, so they are members declared
    // before application_ and therefore destroyed after it; name_ is a writable array because argv
    // holds char* rather than const char*.
    int argc_ = 1;
    char name_[16] = "qt_menus_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> application_;
};

// Builds a command entry from id, text and the two states; kind is left at MenuItem's default,
// while the separator and submenus below set theirs explicitly.
MenuItem command(int id, std::string text, bool checked = false, bool enabled = true) {
    MenuItem item;
    item.id = id;
    item.text = std::move(text);
    item.checked = checked;
    item.enabled = enabled;
    return item;
}

// Five top-level entries must give exactly five actions in the same order: each command carries
// its id in the action's data along with its checked and enabled states, and the submenu becomes
// an action whose menu has the submenu's text as its title.
TEST_F(QtMenusTest, MenuShowsSeparatorsSubmenusCheckMarksAndLiteralTexts) {
    MenuItem separator;
    separator.kind = MenuItem::Kind::Separator;
    MenuItem sizes;
    sizes.kind = MenuItem::Kind::Submenu;
    sizes.text = "表示サイズ";
    sizes.items = {command(40300, "1倍(240×320)", true)};
    const std::vector<MenuItem> items = {command(40003, "Plimboについて..."), separator,
                                         command(40004, "静かにする", true), sizes,
                                         command(40013, "Wii & more", false, false)};
    const std::unique_ptr<QMenu> menu = buildQMenu(items);
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 5);
    EXPECT_EQ(actions[0]->text().toStdString(), "Plimboについて...");
    EXPECT_EQ(actions[0]->data().toInt(), 40003);
    EXPECT_FALSE(actions[0]->isChecked());
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_TRUE(actions[2]->isChecked());
    ASSERT_NE(actions[3]->menu(), nullptr);
    EXPECT_EQ(actions[3]->menu()->title().toStdString(), "表示サイズ");
    const QList<QAction*> inner = actions[3]->menu()->actions();
    ASSERT_EQ(inner.size(), 1);
    EXPECT_EQ(inner[0]->data().toInt(), 40300);
    EXPECT_TRUE(inner[0]->isChecked());
    // "&" is shown, not taken as a mnemonic.
    EXPECT_EQ(actions[4]->text().toStdString(), "Wii && more");
    EXPECT_FALSE(actions[4]->isEnabled());
}

TEST_F(QtMenusTest, DeeplyNestedSubmenusAreCutAtTheDepthLimit) {
    MenuItem root;
    root.kind = MenuItem::Kind::Submenu;
    MenuItem* level = &root;
    // Root plus 100 nested submenus, each holding the next one as its single entry.
    for (int depth = 0; depth < 100; ++depth) {
        MenuItem next;
        next.kind = MenuItem::Kind::Submenu;
        next.text = std::to_string(depth);
        level->items.push_back(next);
        // Each vector receives a single push, so level keeps pointing at the element just added
        // while later pushes go into that element's own items.
        level = &level->items.back();
    }
    const std::unique_ptr<QMenu> menu = buildQMenu({root});
    int depth = 0;
    // Counts each menu that still has an entry by following the first action down, so the
    // expectation holds only if the menu below the kMaxMenuDepth-th non-empty one comes out empty.
    for (QMenu* current = menu.get(); !current->actions().isEmpty();
         current = current->actions()[0]->menu()) {
        ++depth;
    }
    EXPECT_EQ(depth, kMaxMenuDepth);
}

// Records what the dialog reports and ends it on OK or Cancel.
class RecordingProcedure final : public DialogProcedure {
  public:
    // Writes two items at initialisation; the later test reads the 305 back through id 1040 and
    // the 1024 through id 1044.
    void initDialog(DialogWindow& dialog) override {
        dialog.setItemText(resources::kWiiPictureHeight, "305");
        dialog.setItemText(resources::kWiiScreenWidthPixels, "1024");
    }
    // Keeps every packed command in arrival order; when commandControl yields control 1 or 2, the
    // dialog ends with that id as its result, which is how the tests see OK and Cancel.
    void command(DialogWindow& dialog, std::uint32_t packed) override {
        commands.push_back(packed);
        const std::uint16_t id = commandControl(packed);
        if (id == 1 || id == 2) {
            dialog.end(id);
        }
    }
    std::vector<std::uint32_t> commands;
};

// Builds the dialog from the template without running it, then checks the title, the two group
// boxes, the labels by text and the controls by id and widget type.
TEST_F(QtMenusTest, WiimoteDialogHasItsGroupsLabelsAndControls) {
    RecordingProcedure procedure;
    QtTemplateDialog dialog(resources::kWiimoteDialogTemplate, procedure);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Wii リモコン ヘッドトラッキング設定");
    std::vector<std::string> groups;
    for (const QGroupBox* box : dialog.findChildren<QGroupBox*>()) {
        groups.push_back(box->title().toStdString());
    }
    // Sorting makes the comparison independent of the order in which findChildren returns the
    // boxes.
    std::sort(groups.begin(), groups.end());
    EXPECT_EQ(groups, (std::vector<std::string>{"サイズ", "画面とリモコンとの位置関係"}));
    std::vector<std::string> labels;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        labels.push_back(label->text().toStdString());
    }
    for (const char* wanted : {"モニタ表示画面", "ウィンドウサイズ", "LED 同士の距離",
                               "距離(奥行き方向)", "距離(高さ方向)", "リモコンの角度"}) {
        EXPECT_NE(std::find(labels.begin(), labels.end(), wanted), labels.end()) << wanted;
    }
    for (const int id : {1040, 1060, 1039, 1017, 1018}) {
        EXPECT_NE(qobject_cast<QLineEdit*>(dialog.control(id)), nullptr) << id;
    }
    for (const int id : {1044, 1045, 1049, 1052, 1053, 1057, 1058}) {
        EXPECT_NE(qobject_cast<QLabel*>(dialog.control(id)), nullptr) << id;
    }
    // Every control lies inside the dialog.
    for (const QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Only direct children are taken, so each geometry is in the dialog's own coordinates and
        // can be compared with rect(); a control placed partly outside fails and names its class.
        EXPECT_TRUE(dialog.rect().contains(child->geometry())) << child->metaObject()->className();
    }
}

TEST_F(QtMenusTest, EditsReportChangesAndEnterAndEscapeAreOkAndCancel) {
    RecordingProcedure procedure;
    QtTemplateDialog dialog(resources::kWiimoteDialogTemplate, procedure);
    // initialise runs the procedure's initDialog, so its values can be read back here; an id with
    // no control reads as an empty string.
    dialog.initialise();
    EXPECT_EQ(dialog.itemText(1040), "305");
    EXPECT_EQ(dialog.itemText(1044), "1024");
    EXPECT_EQ(dialog.itemText(4242), "");
    // The program's own write is a change as well.
    ASSERT_EQ(procedure.commands.size(), 1u);
    // Both items were written, but only 1040 produced a command: 1044 is one of the QLabel
    // controls checked in the previous test, and only the edit reports a change.
    EXPECT_EQ(procedure.commands[0], packCommand(1040, kEditChanged));

    auto* edit = qobject_cast<QLineEdit*>(dialog.control(1040));
    // A change made through QLineEdit::setText still counts as an edit change.
    edit->setText("400");
    EXPECT_EQ(procedure.commands.back(), packCommand(1040, kEditChanged));
    EXPECT_EQ(dialog.itemText(1040), "400");

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Escape sent to the dialog is reported as a click of control 2; the procedure then ends the
    // dialog with 2, which result() returns.
    QApplication::sendEvent(&dialog, &escape);
    EXPECT_EQ(procedure.commands.back(), packCommand(2, kButtonClicked));
    EXPECT_EQ(dialog.result(), 2);

    // Clicking control 1 still reports a command after the dialog has already ended through
    // Escape.
    qobject_cast<QPushButton*>(dialog.control(1))->click();
    EXPECT_EQ(procedure.commands.back(), packCommand(1, kButtonClicked));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Return goes to the edit rather than to the dialog, and it still arrives as a click of
    // control 1.
    QApplication::sendEvent(edit, &enter);
    EXPECT_EQ(procedure.commands.back(), packCommand(1, kButtonClicked));
}

TEST_F(QtMenusTest, UnknownDialogTemplateIsNotShown) {
    RecordingProcedure procedure;
    QtDialogRunner runner;
    // Template 4242 is unknown: runModal returns -1 without calling the procedure, so nothing is
    // recorded.
    EXPECT_EQ(runner.runModal(4242, nullptr, procedure), -1);
    EXPECT_TRUE(procedure.commands.empty());
}

TEST_F(QtMenusTest, TrayIconIsThePuddingOnATransparentGround) {
    // iconImage(124) yields the tray picture at 32 by 32 pixels with transparent corners; another
    // id, such as 1 below, yields a null image.
    const QImage icon = iconImage(124);
    ASSERT_EQ(icon.size(), QSize(32, 32));
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(icon.pixel(31, 31)), 0);
    // Custard in the middle, caramel on top.
    const QRgb custard = icon.pixel(16, 22);
    // The custard pixel must be opaque and pale, with red above 200 and green above 170; the
    // caramel pixel is darker, with red below 200 and green below red.
    EXPECT_EQ(qAlpha(custard), 255);
    EXPECT_GT(qRed(custard), 200);
    EXPECT_GT(qGreen(custard), 170);
    const QRgb caramel = icon.pixel(16, 7);
    EXPECT_LT(qRed(caramel), 200);
    EXPECT_LT(qGreen(caramel), qRed(caramel));
    EXPECT_TRUE(iconImage(1).isNull());
    // Every row of the picture's text must be 32 characters long, as wide as the image.
    for (const std::string_view row : resources::kTrayIconImage.rows) {
        EXPECT_EQ(row.size(), 32u);
    }
}

TEST(DisplayModeTest, OnlyAModeOfExactlyTheWindowSizeIsChosen) {
    const ModeSize modes[] = {{1024, 768}, {800, 600}, {640, 480}};
    // Only a mode equal in both width and height gives an index; 800 by 601 gets none even though
    // 800 by 600 is one pixel off, and an empty list gets none.
    EXPECT_EQ(exactModeIndex(modes, 800, 600), 1);
    EXPECT_EQ(exactModeIndex(modes, 800, 601), std::nullopt);
    EXPECT_EQ(exactModeIndex({}, 800, 600), std::nullopt);
}

}  // namespace
}  // namespace plimbo::platform::qt
