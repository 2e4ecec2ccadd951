// A popup menu with its command table: the menu is loaded from a menu
// resource (its first popup) and changed at run time (items inserted, texts
// replaced, check marks and enabled states set by command identifier); the
// table maps a command identifier to a plain handler function with a user
// pointer, and dispatching a command hands the handler the item's check
// mark as it was just before.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/MenuItem.h"

namespace plimbo {

// wasChecked is the item's check mark in this menu just before the call
// (false when the menu holds no such item); toggles compute their new state
// as !wasChecked.
using CommandHandler = void (*)(std::uint16_t id, bool wasChecked, void* user);

class CommandMenu {
  public:
    explicit CommandMenu(int resourceId) : resourceId_(resourceId) {}

    int resourceId() const { return resourceId_; }

    // Loads the first popup of the menu resource. False (and nothing
    // loaded) when there is no such resource.
    bool loadMenu();
    void destroyMenu() { popup_.reset(); }
    bool isLoaded() const { return popup_.has_value(); }
    // The loaded popup's entries; null while not loaded.
    const std::vector<platform::MenuItem>* popup() const { return popup_ ? &*popup_ : nullptr; }

    // An identifier that is already registered keeps its first entry.
    void registerCommand(std::uint16_t id, CommandHandler handler, void* user);
    bool isRegistered(std::uint16_t id) const { return commands_.contains(id); }
    // Calls the handler of `id` with the item's check mark; false when `id`
    // is not registered.
    bool dispatchCommand(std::uint16_t id);

    // By command identifier, searching submenus too (the first match in
    // menu order); nothing happens for an identifier the menu does not hold.
    void setChecked(int id, bool on);
    bool isChecked(int id) const;
    void setEnabled(int id, bool on);
    bool isEnabled(int id) const;
    void setItemText(int id, const std::string& utf8);
    const platform::MenuItem* findItem(int id) const;

    // The entries of the submenu reached from the popup by following the
    // positions of `path`; null when not loaded or a step fails. An empty
    // path is the popup itself.
    std::vector<platform::MenuItem>* submenuAt(std::span<const std::size_t> path);

    // Appends a command item to `menu` (items are added in increasing
    // identifier order, so the place before the item id + 1 is the end).
    static void insertItem(std::vector<platform::MenuItem>& menu, int id, const std::string& utf8);
    // insertItem into submenuAt(path) when that exists.
    void insertItemAt(std::span<const std::size_t> path, int id, const std::string& utf8);
    // Inserts an empty submenu titled `utf8` at `position` (the end when
    // beyond it) of submenuAt(path); false when that does not exist.
    bool insertSubmenuAt(std::span<const std::size_t> path, std::size_t position,
                         const std::string& utf8);

  private:
    struct Entry {
        CommandHandler handler = nullptr;
        void* user = nullptr;
    };

    platform::MenuItem* find(int id);

    int resourceId_;
    std::optional<std::vector<platform::MenuItem>> popup_;
    std::map<std::uint16_t, Entry> commands_;
};

}  // namespace plimbo
