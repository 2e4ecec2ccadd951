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

bool isHexDigit(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// Feeds write links as people type them: spaces, non-ASCII letters and
// other characters a URL must escape are escaped here (as UTF-8 bytes), so
// that the desktop takes the link instead of refusing it. Escapes already
// present stay as they are; the host part is left alone.
std::string escapedLink(const std::string& utf8) {
    constexpr std::string_view kMustEscape = " \"<>\\^`{|}[]";
    const std::size_t pathStart = utf8.find_first_of("/?#", utf8.find("://") + 3);
    std::string result = utf8.substr(0, pathStart);
    if (pathStart == std::string::npos) {
        return result;
    }
    bool inFragment = false;
    for (std::size_t i = pathStart; i < utf8.size(); ++i) {
        const char c = utf8[i];
        const auto byte = static_cast<unsigned char>(c);
        const bool strayPercent = c == '%' && !(i + 2 < utf8.size() && isHexDigit(utf8[i + 1]) &&
                                                isHexDigit(utf8[i + 2]));
        // A second '#' would start a second fragment.
        const bool extraHash = c == '#' && inFragment;
        inFragment = inFragment || c == '#';
        if (byte >= 0x80 || kMustEscape.find(c) != std::string_view::npos || strayPercent ||
            extraHash) {
            constexpr std::array<char, 16> kHex{'0', '1', '2', '3', '4', '5', '6', '7',
                                                '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
            result += '%';
            result += kHex[byte >> 4];
            result += kHex[byte & 0x0F];
        } else {
            result += c;
        }
    }
    return result;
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
    return escapedLink(codePageToUtf8(kCodePageShiftJis, link));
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
