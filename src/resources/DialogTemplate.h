// Dialog templates as data: a captioned box of controls laid out in dialog
// units (a quarter of the dialog font's average character width across, an
// eighth of its height down), each control with its identifier. Texts are
// UTF-8.
#pragma once

#include <cstdint>
#include <span>

namespace plimbo::resources {

struct DialogControl {
    enum class Kind : std::uint8_t {
        GroupBox,       // a captioned frame around other controls
        Label,          // fixed text
        Value,          // text the program writes (numbers), read-only for the user
        Edit,           // a one-line field the user types into
        DefaultButton,  // the button Enter presses
        Button,
    };

    Kind kind = Kind::Label;
    int id = -1;  // -1 for controls the program never addresses
    const char* text = "";
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct DialogTemplate {
    int id = 0;
    const char* title = "";
    int width = 0;  // dialog units
    int height = 0;
    std::span<const DialogControl> controls{};
};

}  // namespace plimbo::resources
