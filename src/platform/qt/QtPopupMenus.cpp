/*
 * Turns a tree of menu entries into a QMenu and runs it as a popup whose bottom-left corner sits
 * at a given point. fill() walks the entries recursively and buildQMenu() starts it at depth 0.
 * track() places the menu, runs it modally and reads the chosen command's identifier back from the
 * action's data.
 */
#include "platform/qt/QtPopupMenus.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

#include "platform/DebugLog.h"
#include "platform/qt/UiTranslation.h"

namespace plimbo::platform::qt {
namespace {

QString literalText(const std::string& utf8) {
    QString text = uiText(utf8);
    // Doubling every "&" makes QMenu show the character rather than take it as a mnemonic marker.
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    // A tab would split the text into a shortcut column.
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return text;
}

void fill(QMenu& menu, const std::vector<MenuItem>& items, int depth) {
    for (const MenuItem& item : items) {
        switch (item.kind) {
            case MenuItem::Kind::Separator:
                menu.addSeparator();
                break;
            case MenuItem::Kind::Submenu: {
                QMenu* submenu = menu.addMenu(literalText(item.text));
                submenu->setEnabled(item.enabled);
                // The top level is depth 0, so submenus met at depth 31 are still added but left
                // empty; this bounds the recursion.
                if (depth + 1 < kMaxMenuDepth) {
                    fill(*submenu, item.items, depth + 1);
                }
                break;
            }
            case MenuItem::Kind::Command: {
                QAction* action = menu.addAction(literalText(item.text));
                action->setData(item.id);
                // Only checked commands get a check box; unchecked ones are plain actions.
                action->setCheckable(item.checked);
                action->setChecked(item.checked);
                action->setEnabled(item.enabled);
                break;
            }
        }
    }
}

}  // namespace

std::unique_ptr<QMenu> buildQMenu(const std::vector<MenuItem>& items) {
    auto menu = std::make_unique<QMenu>();
    fill(*menu, items, 0);
    return menu;
}

std::optional<int> QtPopupMenus::track(const std::vector<MenuItem>& items, ScreenPoint bottomLeft,
                                       WindowHandle* /*owner*/) {
    std::unique_ptr<QMenu> menu = buildQMenu(items);
    const QSize size = menu->sizeHint();
    // The menu is placed above the point. For a point at y 100 and a menu 300 high the top lands
    // at -200, which the check below moves to the screen's top.
    QPoint topLeft(bottomLeft.x, bottomLeft.y - size.height());
    // Kept on the screen of the point: QMenu moves a menu that runs off the
    // bottom or right, but one placed above the top stays cut.
    if (const QScreen* screen = QGuiApplication::screenAt(QPoint(bottomLeft.x, bottomLeft.y))) {
        const QRect area = screen->geometry();
        if (topLeft.y() < area.top()) {
            topLeft.setY(area.top());
        }
    }
    debugLog("menu at %d,%d size %dx%d\n", topLeft.x(), topLeft.y(), size.width(), size.height());
    const QAction* chosen = menu->exec(topLeft);
    // Closing the menu gives null. Submenu entries carry no data, so only a command yields an
    // identifier.
    if (chosen == nullptr || !chosen->data().isValid()) {
        return std::nullopt;
    }
    return chosen->data().toInt();
}

}  // namespace plimbo::platform::qt
