// Number formatting for the generated text files: fixed decimals with the
// trailing zeros dropped, so the output is short and never depends on locale.
#pragma once

#include <cstdio>
#include <string>

namespace plimbo::makedefault {

inline std::string formatNumber(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    std::string text = buffer;
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') {
            text.pop_back();
        }
        if (text.back() == '.') {
            text.pop_back();
        }
    }
    if (text == "-0") {
        text = "0";
    }
    return text;
}

}  // namespace plimbo::makedefault
