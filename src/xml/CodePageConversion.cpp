#include "xml/CodePageConversion.h"

#include <iconv.h>

#include <cerrno>
#include <cstddef>
#include <string>

namespace plimbo {
namespace {

// One iconv descriptor, opened once per thread and direction: the feed
// thread converts while the main thread may, and descriptors carry state.
class IconvDescriptor {
  public:
    IconvDescriptor(const char* to, const char* from, const char* fallbackFrom = nullptr)
        : handle_(iconv_open(to, from)) {
        if (handle_ == kInvalid && fallbackFrom != nullptr) {
            handle_ = iconv_open(to, fallbackFrom);
        }
    }
    ~IconvDescriptor() {
        if (handle_ != kInvalid) {
            iconv_close(handle_);
        }
    }
    IconvDescriptor(const IconvDescriptor&) = delete;
    IconvDescriptor& operator=(const IconvDescriptor&) = delete;

    bool valid() const { return handle_ != kInvalid; }
    iconv_t handle() const { return handle_; }

  private:
    static inline const iconv_t kInvalid = reinterpret_cast<iconv_t>(-1);
    iconv_t handle_;
};

enum class SkipRule {
    // Skip a whole UTF-8 character when it is well formed (it merely has no
    // counterpart in the target), one byte otherwise.
    kUtf8Character,
    // Skip one byte: the next byte may be markup ('<') after a broken lead byte.
    kOneByte,
};

// `substitute` stands in for what cannot be read; `unmappable`, when not
// empty, instead for a well-formed UTF-8 character the target lacks.
std::string convert(const IconvDescriptor& descriptor, std::string_view input,
                    std::string_view substitute, SkipRule skip, std::string_view unmappable = {}) {
    std::string output;
    if (!descriptor.valid()) {
        return output;
    }
    iconv_t handle = descriptor.handle();
    iconv(handle, nullptr, nullptr, nullptr, nullptr);  // back to the initial state

    // iconv takes a non-const input pointer but does not write through it.
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    output.resize(input.size() + 16);
    std::size_t used = 0;
    auto appendSubstitute = [&](std::string_view stand) {
        output.replace(used, stand.size(), stand);
        used += stand.size();
    };
    while (true) {
        if (output.size() - used < 16) {
            output.resize(output.size() * 2);
        }
        char* out = output.data() + used;
        std::size_t outLeft = output.size() - used;
        const std::size_t result =
            inLeft > 0 ? iconv(handle, &in, &inLeft, &out, &outLeft)
                       : iconv(handle, nullptr, nullptr, &out, &outLeft);  // flush shift state
        const int error = errno;
        used = static_cast<std::size_t>(out - output.data());
        if (result != static_cast<std::size_t>(-1)) {
            if (inLeft == 0) {
                break;
            }
            continue;
        }
        if (error == E2BIG) {
            output.resize(output.size() * 2);
            continue;
        }
        if (error != EILSEQ && error != EINVAL) {
            break;  // not expected from iconv; keep what was converted
        }
        // EILSEQ: invalid or unconvertible sequence; EINVAL: cut short at the end.
        std::size_t step = 1;
        std::string_view stand = substitute;
        if (skip == SkipRule::kUtf8Character) {
            const std::size_t length = utf8SequenceLength(std::string_view(in, inLeft));
            step = length > 0 ? length : 1;
            if (length > 0 && !unmappable.empty()) {
                stand = unmappable;
            }
        }
        while (output.size() - used < stand.size()) {
            output.resize(output.size() * 2);
        }
        appendSubstitute(stand);
        in += step;
        inLeft -= step;
        iconv(handle, nullptr, nullptr, nullptr, nullptr);
    }
    output.resize(used);
    return output;
}

}  // namespace

std::size_t utf8SequenceLength(std::string_view bytes) {
    if (bytes.empty()) {
        return 0;
    }
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    unsigned char low = 0x80;  // allowed range of the first continuation byte
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) {
            low = 0xA0;  // overlong below U+0800
        } else if (lead == 0xED) {
            high = 0x9F;  // surrogates
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) {
            low = 0x90;  // overlong below U+10000
        } else if (lead == 0xF4) {
            high = 0x8F;  // above U+10FFFF
        }
    } else {
        return 0;
    }
    if (bytes.size() < length || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

bool isValidUtf8(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t length = utf8SequenceLength(bytes);
        if (length == 0) {
            return false;
        }
        bytes.remove_prefix(length);
    }
    return true;
}

std::string utf8ToCp932(std::string_view utf8) {
    thread_local const IconvDescriptor descriptor("CP932", "UTF-8");
    return convert(descriptor, utf8, "?", SkipRule::kUtf8Character);
}

std::string xmlTextToCp932(std::string_view utf8) {
    thread_local const IconvDescriptor descriptor("CP932", "UTF-8");
    return convert(descriptor, utf8, "?", SkipRule::kUtf8Character, kCp932StandIn);
}

bool looksLikeUtf16Document(std::string_view bytes) {
    const auto startsWith = [bytes](std::string_view prefix) {
        return bytes.substr(0, prefix.size()) == prefix;
    };
    using namespace std::string_view_literals;
    return startsWith("\xFE\xFF"sv) || startsWith("\xFF\xFE"sv) || startsWith("<\0?\0"sv) ||
           startsWith("\0<\0?"sv);
}

std::string encodingToUtf8(std::string_view encodingName, std::string_view bytes) {
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
    if (encodingName.empty() || encodingName.size() > 64) {
        return {};
    }
    const IconvDescriptor descriptor("UTF-8", std::string(encodingName).c_str());
    return convert(descriptor, bytes, kReplacement, SkipRule::kOneByte);
}

std::string codePageToUtf8(int codePage, std::string_view bytes) {
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
    switch (codePage) {
        // Linux systems keep their own text in UTF-8, so a document without
        // a declaration that is not UTF-8 cannot be in the system's code page;
        // the text this program handles lives in code page 932, so that is
        // the code page such a document is read in.
        case kCodePageSystem:
        case kCodePageShiftJis: {
            thread_local const IconvDescriptor descriptor("UTF-8", "CP932");
            return convert(descriptor, bytes, kReplacement, SkipRule::kOneByte);
        }
        case kCodePageEucJp: {
            // The Microsoft flavour maps like code page 932 does (NEC special
            // characters, the wave dash as U+FF5E), so text converted on to
            // code page 932 comes out the same as from a Shift_JIS document.
            thread_local const IconvDescriptor descriptor("UTF-8", "EUC-JP-MS", "EUC-JP");
            return convert(descriptor, bytes, kReplacement, SkipRule::kOneByte);
        }
        default:
            return {};
    }
}

}  // namespace plimbo
