#include "viewer/Decimal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace plimbo {

std::string formatDecimal(float value) {
    // Beyond the 32-bit range (or NaN) the whole part cannot be written as
    // the format has it; such values are clamped rather than undefined.
    constexpr float kLimit = 2147483520.0f;  // the largest float below 2^31
    if (!(value == value)) {
        value = 0.0f;
    }
    value = std::clamp(value, -kLimit, kLimit);
    const auto whole = static_cast<std::int32_t>(value);
    std::string text = std::to_string(whole);
    const float fraction = value - static_cast<float>(whole);
    if (std::fabs(fraction) < 1e-6f) {
        return text;
    }
    const auto digits = static_cast<std::int64_t>(static_cast<double>(fraction) * 1e6);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s%06lld", digits < 0 ? "-" : "",
                  static_cast<long long>(std::llabs(digits)));
    std::string fractionText = buffer;
    while (!fractionText.empty() && fractionText.back() == '0') {
        fractionText.pop_back();
    }
    return text + "." + fractionText;
}

double parseDecimal(std::string_view text) {
    // The parts are 32-bit integers as in the settings format; they wrap
    // rather than overflow on absurdly long digit strings.
    std::uint32_t integerPart = 0;
    std::uint32_t fractionPart = 0;
    std::uint32_t scale = 1;
    int sign = 1;
    bool inFraction = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            const auto digit = static_cast<std::uint32_t>(c - '0');
            if (inFraction) {
                fractionPart = fractionPart * 10u + digit;
                scale *= 10u;
            } else {
                integerPart = integerPart * 10u + digit;
            }
        } else if (c == '-') {
            sign = -1;
        } else if (c == '.') {
            inFraction = true;
        } else if (c == ' ') {
            continue;
        } else {
            return 0.0;
        }
    }
    const auto integer = static_cast<std::int32_t>(integerPart);
    const auto fraction = static_cast<std::int32_t>(fractionPart);
    const auto divisor = static_cast<std::int32_t>(scale);
    const double magnitude =
        (divisor == 0 ? 0.0 : static_cast<double>(fraction) / divisor) + integer;
    return magnitude * sign;
}

}  // namespace plimbo
