/*
 * Copies a menu resource's first popup into platform menu items, then serves lookups and edits on
 * that copy. Both the copy and the lookup walk the menu with an explicit stack of levels rather
 * than recursion. Each level holds the items, the next position and, for the copy, the vector that
 * receives them. Lookups by identifier find the first command item depth first, descending into a
 * submenu as soon as it is met; edits by identifier do nothing when no item matches.
 */
#include "app/CommandMenu.h"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "resources/ProgramMenus.h"

namespace plimbo {
namespace {

using platform::MenuItem;
using resources::MenuResourceItem;

// Resource menus nest a few levels at most; the copy is iterative all the
// same, like every walk over a menu here, so no menu depth can exhaust the
// stack.
std::vector<MenuItem> copyPopup(std::span<const MenuResourceItem> source) {
    std::vector<MenuItem> result;
    struct Level {
        std::span<const MenuResourceItem> items;
        std::size_t next;
        std::vector<MenuItem>* target;
    };
    std::vector<Level> stack{{source, 0, &result}};
    while (!stack.empty()) {
        Level& level = stack.back();
        // A finished level is dropped, which resumes its parent at the item after the popup.
        if (level.next >= level.items.size()) {
            stack.pop_back();
            continue;
        }
        const MenuResourceItem& item = level.items[level.next++];
        MenuItem copy;
        copy.text = item.text;
        switch (item.kind) {
            case MenuResourceItem::Kind::String:
                copy.kind = MenuItem::Kind::Command;
                copy.id = item.id;
                // Separators and submenus get no identifier or enabled state here.
                copy.enabled = !item.inactive;
                break;
            case MenuResourceItem::Kind::Separator:
                copy.kind = MenuItem::Kind::Separator;
                break;
            case MenuResourceItem::Kind::Popup:
                copy.kind = MenuItem::Kind::Submenu;
                break;
        }
        std::vector<MenuItem>* target = level.target;
        target->push_back(std::move(copy));
        if (item.kind == MenuResourceItem::Kind::Popup) {
            // The child's target points into the vector just pushed to. That holds because the
            // stack finishes the child before the parent level pushes anything more. The push may
            // move stack entries, and the reference level is not used afterwards.
            stack.push_back({item.items, 0, &target->back().items});
        }
    }
    return result;
}

// The first command item with identifier `id`, depth first in menu order.
template <class Menu>
auto* findIn(Menu& root, int id) {
    using Item = std::remove_reference_t<decltype(root.front())>;
    // Menu is const for findItem and non-const for find, and Item follows it, so one walk serves
    // both.
    std::vector<std::pair<Menu*, std::size_t>> stack{{&root, 0}};
    while (!stack.empty()) {
        auto& [menu, next] = stack.back();
        if (next >= menu->size()) {
            stack.pop_back();
            continue;
        }
        Item& item = (*menu)[next++];
        if (item.kind == MenuItem::Kind::Command && item.id == id) {
            return &item;
        }
        if (item.kind == MenuItem::Kind::Submenu) {
            stack.push_back({&item.items, 0});
        }
    }
    // The cast gives this return the same type as &item above.
    return static_cast<Item*>(nullptr);
}

}  // namespace

bool CommandMenu::loadMenu() {
    const resources::MenuResource* resource = resources::menuResource(resourceId_);
    // On failure, popup_ is left as it was.
    if (resource == nullptr || resource->bar.empty()) {
        return false;
    }
    popup_ = copyPopup(resource->bar.front().items);
    return true;
}

void CommandMenu::registerCommand(std::uint16_t id, CommandHandler handler, void* user) {
    commands_.try_emplace(id, Entry{handler, user});
}

bool CommandMenu::dispatchCommand(std::uint16_t id) {
    const auto entry = commands_.find(id);
    if (entry == commands_.end()) {
        return false;
    }
    // Read before the call, so the handler sees the mark as it was even if it then sets a new one.
    const bool wasChecked = isChecked(id);
    // A registered null handler still counts as handled.
    if (entry->second.handler != nullptr) {
        entry->second.handler(id, wasChecked, entry->second.user);
    }
    return true;
}

MenuItem* CommandMenu::find(int id) {
    if (!popup_) {
        return nullptr;
    }
    return findIn(*popup_, id);
}

const MenuItem* CommandMenu::findItem(int id) const {
    if (!popup_) {
        return nullptr;
    }
    return findIn(*popup_, id);
}

void CommandMenu::setChecked(int id, bool on) {
    if (MenuItem* item = find(id)) {
        item->checked = on;
    }
}

bool CommandMenu::isChecked(int id) const {
    const MenuItem* item = findItem(id);
    return item != nullptr && item->checked;
}

void CommandMenu::setEnabled(int id, bool on) {
    if (MenuItem* item = find(id)) {
        item->enabled = on;
    }
}

bool CommandMenu::isEnabled(int id) const {
    const MenuItem* item = findItem(id);
    return item != nullptr && item->enabled;
}

void CommandMenu::setItemText(int id, const std::string& utf8) {
    if (MenuItem* item = find(id)) {
        item->text = utf8;
    }
}

std::vector<MenuItem>* CommandMenu::submenuAt(std::span<const std::size_t> path) {
    if (!popup_) {
        return nullptr;
    }
    std::vector<MenuItem>* menu = &*popup_;
    for (const std::size_t position : path) {
        // Example: path {2, 0} needs item 2 of the popup to be a submenu, then takes item 0 of
        // that submenu. A command or separator on the way ends the walk with null.
        if (position >= menu->size() || (*menu)[position].kind != MenuItem::Kind::Submenu) {
            return nullptr;
        }
        menu = &(*menu)[position].items;
    }
    return menu;
}

void CommandMenu::insertItem(std::vector<MenuItem>& menu, int id, const std::string& utf8) {
    MenuItem item;
    item.kind = MenuItem::Kind::Command;
    item.id = id;
    item.text = utf8;
    menu.push_back(std::move(item));
}

void CommandMenu::insertItemAt(std::span<const std::size_t> path, int id, const std::string& utf8) {
    if (std::vector<MenuItem>* menu = submenuAt(path)) {
        insertItem(*menu, id, utf8);
    }
}

bool CommandMenu::insertSubmenuAt(std::span<const std::size_t> path, std::size_t position,
                                  const std::string& utf8) {
    std::vector<MenuItem>* menu = submenuAt(path);
    if (menu == nullptr) {
        return false;
    }
    MenuItem submenu;
    submenu.kind = MenuItem::Kind::Submenu;
    submenu.text = utf8;
    // Position 99 in a three-item menu becomes 3, the end.
    const auto where =
        menu->begin() + static_cast<std::ptrdiff_t>(std::min(position, menu->size()));
    menu->insert(where, std::move(submenu));
    return true;
}

}  // namespace plimbo
