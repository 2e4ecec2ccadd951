#include "data/TokenCursor.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace plimbo {

namespace {

// Clinger's fast path: a number whose digits make an integer m of at most
// 2^53 and whose decimal exponent e has |e| <= 22 is m * 10^e or m / 10^-e
// with both operands exact doubles, so the one correctly rounded IEEE
// operation gives the same double as from_chars. Returns where the number
// ends, or nullptr, leaving `value` alone, for any other text (more digits,
// larger exponents, "inf", no digits), which from_chars then reads.
// `inRange(p)` says whether p is still inside the text: a bound, or always
// true for a NUL-terminated text, since no byte accepted here is a NUL.
template <typename InRange>
const char* scanSimpleDecimal(const char* first, InRange inRange, double& value) {
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr std::uint64_t kExactLimit = std::uint64_t{1} << 53;
    const char* p = first;
    std::uint64_t mantissa = 0;
    int digits = 0;
    std::int64_t exponent = 0;
    const auto isDigit = [](char c) { return static_cast<unsigned char>(c - '0') < 10; };
    for (; inRange(p) && isDigit(*p); ++p) {
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
        digits += mantissa != 0 ? 1 : 0;
        if (digits > 18) {
            return nullptr;
        }
    }
    bool any = p != first;
    if (inRange(p) && *p == '.') {
        const char* const fraction = ++p;
        for (; inRange(p) && isDigit(*p); ++p) {
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
            digits += mantissa != 0 ? 1 : 0;
            if (digits > 18) {
                return nullptr;
            }
        }
        exponent = -(p - fraction);
        any = any || p != fraction;
    }
    if (!any || mantissa > kExactLimit) {
        return nullptr;
    }
    const char* end = p;
    if (inRange(p) && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        bool negative = false;
        if (inRange(q) && (*q == '+' || *q == '-')) {
            negative = *q == '-';
            ++q;
        }
        // Without digits the 'e' is not part of the number.
        if (inRange(q) && isDigit(*q)) {
            std::int64_t written = 0;
            for (; inRange(q) && isDigit(*q); ++q) {
                written = written * 10 + (*q - '0');
                if (written > 1000) {
                    return nullptr;
                }
            }
            exponent += negative ? -written : written;
            end = q;
        }
    }
    if (exponent < -22 || exponent > 22) {
        return nullptr;
    }
    const auto m = static_cast<double>(mantissa);
    value = exponent >= 0 ? m * kPowers[exponent] : m / kPowers[-exponent];
    return end;
}

}  // namespace

double leadingNumber(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size() && isDataSpace(text[start])) {
        ++start;
    }
    bool negative = false;
    if (start < text.size() && (text[start] == '+' || text[start] == '-')) {
        negative = text[start] == '-';
        ++start;
    }
    // from_chars would accept a second sign; atof does not.
    if (start < text.size() && (text[start] == '+' || text[start] == '-')) {
        return 0.0;
    }
    double value = 0.0;
    const char* first = text.data() + start;
    const char* const last = text.data() + text.size();
    if (scanSimpleDecimal(
            first, [last](const char* p) { return p < last; }, value) != nullptr) {
        return negative ? -value : value;
    }
    const auto result = std::from_chars(first, text.data() + text.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // atof gives 0 on underflow and infinity on overflow; from_chars
        // leaves the value alone, so tell the two apart by the exponent sign.
        const std::string_view digits(first, static_cast<std::size_t>(result.ptr - first));
        const auto exponent = digits.find_first_of("eE");
        const bool underflow = exponent != std::string_view::npos && exponent + 1 < digits.size() &&
                               digits[exponent + 1] == '-';
        value = underflow ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (result.ec != std::errc()) {
        return 0.0;
    }
    return negative ? -value : value;
}

std::int32_t leadingInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isDataSpace(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Held just past the 32-bit range once it gets there, so it cannot
    // overflow however many digits follow.
    constexpr std::int64_t kCap = std::int64_t{1} << 31;
    std::int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = std::min(magnitude * 10 + (text[i] - '0'), kCap);
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::int32_t truncateToInt32(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    constexpr double kLimit = 9223372036854775807.0;
    std::int64_t wide = 0;
    if (value >= kLimit) {
        wide = std::numeric_limits<std::int64_t>::max();
    } else if (value <= -kLimit) {
        wide = std::numeric_limits<std::int64_t>::min();
    } else {
        wide = static_cast<std::int64_t>(value);
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(wide)));
}

std::int32_t saturateToInt32(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= 2147483647.0) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (value <= -2147483648.0) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(value);
}

namespace {

// Words and a trailing blank, byte by byte.
int countFieldsByteWise(const char* text) {
    int count = 0;
    const char* p = text;
    while (*p != '\0') {
        while (isDataSpace(*p)) {
            ++p;
        }
        while (*p != '\0' && !isDataSpace(*p)) {
            ++p;
        }
        ++count;
    }
    return count;
}

}  // namespace

int TokenCursor::fieldCount(const char* text) {
    // The length is found with the C library's fast scan for the NUL, then
    // the words are counted eight bytes at a time.
    return fieldCount(text, std::strlen(text));
}

int TokenCursor::fieldCount(const char* text, std::size_t length) {
    const auto byteWise = [&] {
        next_ = text;
        fields_ = countFieldsByteWise(text);
        return fields_;
    };
    if constexpr (std::endian::native != std::endian::little) {
        return byteWise();
    }
    // Fields are word beginnings (a byte that is not white space after one
    // that is, or at the start), plus one when the text ends in white space.
    // Per eight bytes, 0x80 marks a lane that is white space: a blank (the
    // lane 0 after XOR with blanks) or 0x09..0x0D (the low seven bits reach 9
    // but not 14, bit 7 clear). A NUL inside the text ends it early, which
    // the byte-wise reading handles.
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    constexpr std::uint64_t kBlanks = 0x2020202020202020ull;
    constexpr std::uint64_t kFromTab = 0x7777777777777777ull;       // 0x80 - 0x09
    constexpr std::uint64_t kFromShiftOut = 0x7272727272727272ull;  // 0x80 - 0x0E
    const auto zeroLanes = [](std::uint64_t word) {
        return ~(((word & kLow7) + kLow7) | word | kLow7);
    };
    int starts = 0;
    std::uint64_t spaceBefore = 0x80;  // the start counts as after white space
    std::size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text + i, 8);
        if (zeroLanes(word) != 0) {
            return byteWise();
        }
        const std::uint64_t low = word & kLow7;
        const std::uint64_t control = (low + kFromTab) & ~(low + kFromShiftOut) & ~word & kHigh;
        const std::uint64_t space = zeroLanes(word ^ kBlanks) | control;
        // One bit per beginning lane, summed by a multiply (no popcount
        // instruction in the baseline instruction set).
        const std::uint64_t begins = (~space & kHigh & ((space << 8) | spaceBefore)) >> 7;
        starts += static_cast<int>((begins * 0x0101010101010101ull) >> 56);
        spaceBefore = space >> 56;
    }
    bool afterSpace = spaceBefore != 0;
    for (; i < length; ++i) {
        if (text[i] == '\0') {
            return byteWise();
        }
        const bool space = isDataSpace(text[i]);
        starts += !space && afterSpace ? 1 : 0;
        afterSpace = space;
    }
    next_ = text;
    fields_ = starts + (length > 0 && isDataSpace(text[length - 1]) ? 1 : 0);
    return fields_;
}

std::string TokenCursor::nextWord() {
    return std::string(nextWordView());
}

std::string_view TokenCursor::nextWordView() {
    const char* p = nextWordStart();
    const char* start = p;
    bool inQuotes = false;
    int depth = 0;
    while (*p != '\0') {
        const char c = *p;
        if (isDataSpace(c) && !inQuotes && depth == 0) {
            break;
        }
        if (c == '"') {
            inQuotes = !inQuotes;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        }
        ++p;
    }
    endWordAt(p);
    return std::string_view(start, static_cast<std::size_t>(p - start));
}

double TokenCursor::nextNumber() {
    // Straight from the text when the word is a short decimal number and
    // nothing else: the word then ends where the number does, so this is
    // what leadingNumber gives for it. Anything else takes the long way.
    const char* const p = nextWordStart();
    const bool negative = *p == '-';
    const char* const digits = *p == '+' || *p == '-' ? p + 1 : p;
    double value = 0.0;
    const char* const end = scanSimpleDecimal(
        digits, [](const char*) { return true; }, value);
    if (end != nullptr && endWordAt(end)) {
        return negative ? -value : value;
    }
    return leadingNumber(nextWordView());
}

std::int32_t TokenCursor::nextInt() {
    return truncateToInt32(nextNumber());
}

std::int32_t TokenCursor::nextSaturatedInt() {
    return saturateToInt32(nextNumber());
}

}  // namespace plimbo
