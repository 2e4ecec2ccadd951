// Menu resources as data: a menu bar holding popups of string items,
// separators and nested popups, each string item with its command
// identifier and its state flags. Texts are UTF-8.
#pragma once

#include <cstdint>
#include <span>

namespace plimbo::resources {

struct MenuResourceItem {
    enum class Kind : std::uint8_t { String, Separator, Popup };

    Kind kind = Kind::String;
    std::uint16_t id = 0;  // command identifier of a string item; 0 otherwise
    const char* text = "";
    // Shown but not choosable (the inactive state, not grayed).
    bool inactive = false;
    std::span<const MenuResourceItem> items{};  // a popup's contents
};

struct MenuResource {
    int id = 0;
    // The menu bar; the program uses its first popup.
    std::span<const MenuResourceItem> bar{};
};

}  // namespace plimbo::resources
