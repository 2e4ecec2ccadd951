// A key pressed while a balloon window had the keyboard: the balloon hands it
// on to the main window, which treats it as its own key.
#pragma once

namespace plimbo::platform {

struct BalloonKeyEvent {
    enum class Kind {
        KeyDown,    // a key went down; virtualKey says which
        Character,  // the key produced a character; character holds it
    };
    Kind kind = Kind::KeyDown;
    // Key code in the classic virtual-key numbering: 0x1B escape, 0x20 space,
    // 0x30..0x39 digits, 0x41..0x5A letters; 0 for every other key.
    int virtualKey = 0;
    char32_t character = 0;  // Unicode code point, 0 for KeyDown
};

}  // namespace plimbo::platform
