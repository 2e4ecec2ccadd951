// One entry of a popup menu as the program holds it between openings: a
// command with its identifier and state, a separator, or a submenu with its
// own entries. Texts are UTF-8 and shown as they are (no mnemonics).
#pragma once

#include <string>
#include <vector>

namespace plimbo::platform {

struct MenuItem {
    enum class Kind { Command, Separator, Submenu };

    Kind kind = Kind::Command;
    int id = 0;  // a command's identifier; 0 for separators and submenus
    std::string text;
    bool checked = false;
    bool enabled = true;
    std::vector<MenuItem> items;  // a submenu's entries

    bool operator==(const MenuItem&) const = default;
};

}  // namespace plimbo::platform
