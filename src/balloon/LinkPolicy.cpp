#include "balloon/LinkPolicy.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "xml/CodePageConversion.h"

namespace plimbo {
namespace {

constexpr std::size_t kPrintableLength = 200;

bool isControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<std::string> openableLink(std::string_view link) {
    constexpr std::string_view kSpace = " \t\r\n\v\f";
    const std::size_t first = link.find_first_not_of(kSpace);
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    link = link.substr(first, link.find_last_not_of(kSpace) - first + 1);
    if (std::any_of(link.begin(), link.end(),
                    [](char c) { return isControl(static_cast<unsigned char>(c)); })) {
        return std::nullopt;
    }
    constexpr std::array<std::string_view, 2> kSchemes{"http://", "https://"};
    const bool web = std::any_of(kSchemes.begin(), kSchemes.end(), [&](std::string_view scheme) {
        return startsWithNoCase(link, scheme) && link.size() > scheme.size();
    });
    if (!web) {
        return std::nullopt;
    }
    return codePageToUtf8(kCodePageShiftJis, link);
}

std::string printableLink(std::string_view link) {
    std::string result = codePageToUtf8(kCodePageShiftJis, link.substr(0, kPrintableLength));
    for (char& c : result) {
        if (isControl(static_cast<unsigned char>(c))) {
            c = '?';
        }
    }
    if (link.size() > kPrintableLength) {
        result += "...";
    }
    return result;
}

}  // namespace plimbo
