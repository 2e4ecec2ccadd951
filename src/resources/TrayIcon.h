// Icon 124, the tray icon: the pudding mascot on its plate, with the
// caramel top, the custard body and a face, 32 x 32 pixels drawn as
// characters of a palette ('.' is transparent).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "resources/ResourceIds.h"

namespace plimbo::resources {

struct IconColour {
    char key = '.';
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 0;
};

struct IconImage {
    static constexpr int kSize = 32;
    std::array<IconColour, 12> palette{};
    std::array<std::string_view, kSize> rows{};

    // The colour at (x, y), top row first; transparent outside the picture
    // and for characters the palette does not hold.
    constexpr IconColour at(int x, int y) const {
        if (x < 0 || y < 0 || x >= kSize || y >= kSize) {
            return {};
        }
        const char key = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
        for (const IconColour& colour : palette) {
            if (colour.key == key) {
                return colour;
            }
        }
        return {};
    }
};

inline constexpr IconImage kTrayIconImage{
    {{
        {'.', 0, 0, 0, 0},
        {'K', 70, 35, 12, 255},     // outline
        {'C', 150, 72, 18, 255},    // caramel
        {'c', 205, 125, 55, 255},   // caramel shine
        {'Y', 252, 216, 104, 255},  // custard
        {'y', 226, 180, 72, 255},   // custard in shade
        {'W', 255, 246, 205, 255},  // highlight
        {'E', 40, 24, 14, 255},     // eyes
        {'P', 246, 150, 140, 255},  // cheeks
        {'M', 130, 40, 30, 255},    // mouth
        {'S', 228, 230, 238, 255},  // plate
        {'s', 176, 178, 196, 255},  // plate rim
    }},
    {{
        "................................", "................................",
        "................................", "................................",
        ".........KKKKKKKKKKKKK..........", "........KCCcccCCCCCCCCK.........",
        ".......KCCccCCCCCCCCCCCK........", "......KCCCCCCCCCCCCCCCCCK.......",
        "......KCCCCCCCCCCCCCCCCCK.......", "......KYYCCYYYCCCYYCCYCyK.......",
        "......KYYCCYYYCCCYYCCYyyK.......", ".....KYYYCYYYYCCCYYYCYyyyK......",
        ".....KYWYYYYYYCCCYYYYYyyyK......", ".....KWYYYYYYYYYYYYYYYyyyK......",
        ".....KWYYYYEWYYYYYYEWYYyyK......", "....KYWYYYYEEYYYYYYEEYYyyyK.....",
        "....KYWYYYYEEYYYYYYEEYYyyyK.....", "....KWYYYYYYYYYYYYYYYYYyyyK.....",
        "....KWYYPPYYYYYYYYYYYYPPyyK.....", "...KYWYYYYYYYYMYYMYYYYYYyyyK....",
        "...KYWYYYYYYYYYMMYYYYYYYyyyK....", "...KYYYYYYYYYYYYYYYYYYYYyyyK....",
        "...KYYYYYYYYYYYYYYYYYYYYyyyK....", "..KYYYYYYYYYYYYYYYYYYYYYYyyyK...",
        "..KSSSSSSSSSSSSSSSSSSSSSSSSSK...", "KKSSSSSSSSSSSSSSSSSSSSSSSSSSSKK.",
        "..KKKKsssssssssssssssssssKKKK...", "......KKKKKKKKKKKKKKKKKKK.......",
        "................................", "................................",
        "................................", "................................",
    }},
};

// Icon 124 (kTrayIcon); null for any other id.
inline constexpr const IconImage* iconResource(int id) {
    return id == kTrayIcon ? &kTrayIconImage : nullptr;
}

}  // namespace plimbo::resources
