/*
 * Formats free balloon text (tags dropped, long lines broken without splitting a two-byte
 * character) and measures one page of a message up to its next backslash-zero mark, for the
 * balloon's show and render steps.
 */
#include "balloon/BalloonText.h"

#include "balloon/Cp932.h"

namespace plimbo {

std::string formatBalloonText(std::string_view text) {
    std::string source(text);
    const std::size_t br = source.find("<br");
    if (br != std::string::npos) {
        // Example: "a<br>b" becomes "a\n< >b"; the loop below drops "< >" as a tag and doubles the
        // line feed.
        source.replace(br, 3, "\n< ");
    }

    std::string result;
    result.reserve(source.size() + source.size() / kBalloonColumnBudget + 16);
    bool inTag = false;
    int budget = kBalloonColumnBudget;
    for (const char c : source) {
        if (inTag) {
            if (c == '>') {
                inTag = false;
            }
            continue;
        }
        if (c == '<') {
            inTag = true;
            continue;
        }
        result.push_back(c);
        --budget;
        // A lead byte that uses up the budget puts the break off to the next non-lead byte, so the
        // budget may go below zero before it is reset.
        if (!isCp932LeadByte(static_cast<std::uint8_t>(c)) && (c == '\n' || budget <= 0)) {
            result.push_back('\n');
            budget = kBalloonColumnBudget;
        }
    }

    const std::size_t last = result.find_last_not_of("\n\r\t ");
    result.erase(last == std::string::npos ? 0 : last + 1);
    return result;
}

std::size_t balloonPageLength(std::string_view message, std::size_t pageStart) {
    std::size_t i = pageStart;
    while (i < message.size()) {
        if (message[i] == '\\' && i + 1 < message.size() && message[i + 1] == '0') {
            return i - pageStart + 1;
        }
        // Whole characters: a backslash byte that ends a two-byte character
        // is not a page mark.
        i += cp932CharacterLength(message.substr(i));
    }
    return message.size() > pageStart ? message.size() - pageStart : 0;
}

}  // namespace plimbo
