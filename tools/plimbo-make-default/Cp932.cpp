/*
 * Converts UTF-8 to code page 932 with iconv, and rejects converted text whose bytes the viewer
 * would misread. checkScannedText takes both the UTF-8 and its converted form. It walks the
 * converted bytes character by character, then compares placeholder counts between the two.
 */
#include "Cp932.h"

#include <iconv.h>

#include <cerrno>
#include <memory>
#include <stdexcept>

namespace plimbo::makedefault {

std::string toCp932(std::string_view utf8) {
    iconv_t converter = iconv_open("CP932", "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        throw std::runtime_error("iconv cannot convert UTF-8 to CP932");
    }
    // iconv_close runs on every exit, including both throws.
    std::unique_ptr<void, int (*)(iconv_t)> guard(converter, iconv_close);
    std::string input(utf8);
    // Each character takes at most two output bytes, and any multi-byte UTF-8 character already
    // uses at least two input bytes, so this buffer leaves room.
    std::string output(input.size() * 2 + 16, '\0');
    char* in = input.data();
    std::size_t inLeft = input.size();
    char* out = output.data();
    std::size_t outLeft = output.size();
    if (iconv(converter, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1)) {
        throw std::runtime_error("text has no code page 932 form: " + input);
    }
    // outLeft is the unused tail; for a 10-byte input the buffer is 36 bytes, so writing 6 leaves
    // 30 and the string is cut to 6.
    output.resize(output.size() - outLeft);
    return output;
}

namespace {
bool isLeadByte(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

std::size_t countPairs(std::string_view text, std::string_view pair) {
    std::size_t count = 0;
    // Matches do not overlap, so "HHH" counts once.
    for (std::size_t i = 0; i + 1 < text.size();) {
        if (text.substr(i, 2) == pair) {
            ++count;
            i += 2;
        } else {
            ++i;
        }
    }
    return count;
}
}  // namespace

void checkScannedText(std::string_view utf8, std::string_view cp932) {
    for (std::size_t i = 0; i < cp932.size(); ++i) {
        // Lead bytes are 0x81–0x9F and 0xE0–0xFC. ++i skips the second byte so it is never taken
        // as a lead, and a lead byte in the last position is passed over.
        if (isLeadByte(static_cast<unsigned char>(cp932[i])) && i + 1 < cp932.size()) {
            const bool backslash = cp932[i + 1] == '\\';
            const char next = i + 2 < cp932.size() ? cp932[i + 2] : '\0';
            if (backslash && (next == 'n' || next == '0')) {
                throw std::runtime_error("a character's second byte reads as a line mark: " +
                                         std::string(utf8));
            }
            ++i;
        }
    }
    for (std::string_view pair : {"HH", "MM"}) {
        // ASCII keeps its bytes in code page 932, so an extra pair in the output can only come
        // from second bytes.
        if (countPairs(utf8, pair) != countPairs(cp932, pair)) {
            throw std::runtime_error("second bytes read as a time placeholder: " +
                                     std::string(utf8));
        }
    }
}

}  // namespace plimbo::makedefault
