/*
 * Implements the handlers' shared text rules; the backslash-n rewrite walks code page 932 text so
 * that a trail byte is never read as a backslash.
 */
#include "xml/CharacterData.h"

namespace plimbo {

std::string lowerCaseElementName(std::string_view name) {
    std::string result(name.substr(0, kMaxElementNameBytes));
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return result;
}

bool isDroppedPiece(std::string_view piece) {
    return piece.size() == 1 && (piece[0] == '\n' || piece[0] == ' ');
}

void replaceBackslashN(std::string& text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        // With 0x95 0x5C 'n', i jumps past 0x5C and the loop ends, so the character and the 'n'
        // stay as they are.
        if (isCp932LeadByte(static_cast<unsigned char>(text[i]))) {
            ++i;  // the trail byte is part of the character, never a backslash
        } else if (text[i] == '\\' && text[i + 1] == 'n') {
            text[i] = ' ';
            text[i + 1] = '\n';
            ++i;
        }
    }
}

}  // namespace plimbo
