#include "balloon/LinkPolicy.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/WebAddress.h"
#include "xml/CodePageConversion.h"

namespace plimbo {
namespace {

constexpr std::size_t kPrintableLength = 200;

bool isControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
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
    // A bare scheme names nothing to open.
    const bool web = platform::isWebAddress(link) && link.find("://") + 3 < link.size();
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
