#include "platform/WebAddress.h"

#include <array>

namespace plimbo::platform {
namespace {

// lowerPrefix must already be lower case; only ASCII capitals in text are folded, so every other
// byte must match exactly.
bool startsWithIgnoringCase(std::string_view text, std::string_view lowerPrefix) {
    if (text.size() < lowerPrefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < lowerPrefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != lowerPrefix[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool isWebAddress(std::string_view address) {
    constexpr std::array<std::string_view, 2> kSchemes{"http://", "https://"};
    for (std::string_view scheme : kSchemes) {
        if (startsWithIgnoringCase(address, scheme)) {
            return true;
        }
    }
    return false;
}

}  // namespace plimbo::platform
