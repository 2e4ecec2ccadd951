/*
 * Fills the hour and minute into message text in one left-to-right pass over whole code page 932
 * characters.
 */
#include "animation/MessageClockText.h"

#include <cstdio>

#include "balloon/Cp932.h"

namespace plimbo {
namespace {

void appendTwoDigits(std::string& out, int value) {
    char digits[16];
    // "%02d" pads one digit to two: 7 gives "07"; the 16-byte buffer holds any int.
    std::snprintf(digits, sizeof digits, "%02d", value);
    out += digits;
}

}  // namespace

std::string replaceClockFields(std::string_view text, const platform::LocalTime& time) {
    std::string result;
    result.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::string_view rest = text.substr(i);
        if (rest.starts_with("HH")) {
            appendTwoDigits(result, time.hour);
            i += 2;
        } else if (rest.starts_with("MM")) {
            appendTwoDigits(result, time.minute);
            i += 2;
        } else {
            // Copying a whole character keeps its second byte out of the "HH" and "MM" matches.
            const std::size_t length = cp932CharacterLength(rest);
            result.append(rest.substr(0, length));
            i += length;
        }
    }
    return result;
}

}  // namespace plimbo
