// The whitespace tokenizer of the data file, also used by the message-table
// reader and the XML key lists. Words may hold blanks inside double quotes
// or parentheses; bytes 0x80..0xFF are never white space, so Shift_JIS text
// stays inside its word. The cursor does not own the text it walks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plimbo {

// White space as the C library classifies it in the "C" locale: blank, tab,
// LF, VT, FF, CR. One compare and one bit test, since it runs on every byte.
constexpr bool isDataSpace(char c) {
    constexpr std::uint64_t kSpaces = (std::uint64_t{1} << ' ') | (std::uint64_t{1} << '\t') |
                                      (std::uint64_t{1} << '\n') | (std::uint64_t{1} << '\v') |
                                      (std::uint64_t{1} << '\f') | (std::uint64_t{1} << '\r');
    const auto byte = static_cast<unsigned char>(c);
    return byte <= ' ' && ((kSpaces >> byte) & 1) != 0;
}

// The leading decimal number of `text` as the C library's atof reads it in
// the "C" locale ("." is the separator whatever the process locale is); 0 when
// the text does not begin with a number.
double leadingNumber(std::string_view text);

// The leading decimal integer of `text` as the C library's atoi reads it:
// optional blanks, an optional sign, digits; 0 when there are none. Values
// beyond the 32-bit range saturate instead of being undefined.
std::int32_t leadingInteger(std::string_view text);

// A double truncated toward zero to 64 bits, of which the low 32 bits are
// the result (4294967295 becomes -1). Values beyond the 64-bit range and NaN
// saturate or give 0 instead of being undefined.
std::int32_t truncateToInt32(double value);

// A double truncated toward zero to 32 bits, saturating at the ends of the
// range (NaN gives 0): what a plain conversion to int means for the numbers
// of a real file, without its undefined behaviour for the others.
std::int32_t saturateToInt32(double value);

class TokenCursor {
  public:
    // Points the cursor at `text` (NUL-terminated) and returns its field
    // count: the number of words, plus one when the text ends in white space.
    int fieldCount(const char* text);
    // The same for a text whose NUL is at text[length], eight bytes at a
    // time; the data-file loop knows each line's length.
    int fieldCount(const char* text, std::size_t length);

    // The next word (quotes and parentheses kept); empty at the end of the
    // text. Afterwards spaces and tabs, but not line ends, are skipped.
    std::string nextWord();
    // The same word as a view into the text: valid as long as the text is,
    // and without a copy (numbers and face corners are read this way).
    std::string_view nextWordView();
    double nextNumber();
    std::int32_t nextInt();
    // nextNumber() converted with saturateToInt32.
    std::int32_t nextSaturatedInt();

    // For readers that take the next word straight from the text: where it
    // starts (past the white space before it), and its end. endWordAt(end)
    // moves the cursor on as nextWordView does and gives true when a word
    // can end at `end` (white space or the end of the text); otherwise it
    // gives false and the cursor stays.
    const char* nextWordStart() const {
        const char* p = next_;
        while (isDataSpace(*p)) {
            ++p;
        }
        return p;
    }
    bool endWordAt(const char* end) {
        if (*end != '\0' && !isDataSpace(*end)) {
            return false;
        }
        // Only blanks: a line end is white space, but stays for the reader.
        while (*end == ' ' || *end == '\t') {
            ++end;
        }
        next_ = end;
        return true;
    }

    // The unread rest of the text.
    const char* position() const { return next_; }
    void setPosition(const char* text) { next_ = text; }
    int fields() const { return fields_; }

  private:
    const char* next_ = "";
    int fields_ = 0;
};

}  // namespace plimbo
