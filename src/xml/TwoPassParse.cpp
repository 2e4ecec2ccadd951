// The entity-amplification settings are declared only with XML_DTD, which
// the system's expat is built with.
#ifndef XML_DTD
#define XML_DTD
#endif

#include "xml/TwoPassParse.h"

#include <array>
#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "xml/CodePageConversion.h"

namespace plimbo {
namespace {

// Entity expansion beyond this many output bytes must stay within the
// amplification factor below; ordinary documents use no entities beyond the
// predefined ones and never get near either.
constexpr unsigned long long kAmplificationThresholdBytes = 1ull << 20;
constexpr float kMaxAmplification = 100.0f;

struct ParserDeleter {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};
using ParserHandle = std::unique_ptr<std::remove_pointer_t<XML_Parser>, ParserDeleter>;

// What the expat callbacks see: the handler and the counters that enforce
// the limits of one reading.
struct Reading {
    XmlHandler& handler;
    const XmlLimits& limits;
    XML_Parser parser;
    int depth = 0;
    std::size_t elements = 0;
    std::size_t delivered = 0;
    const char* stopReason = nullptr;
    // The encoding named by the document's declaration, when expat read one.
    std::optional<std::string> declaredEncoding;

    void restart() {
        depth = 0;
        elements = 0;
        delivered = 0;
        stopReason = nullptr;
    }

    // Ends the reading; expat may still call back for the current token, so
    // every callback checks `stopReason` first.
    void stop(const char* reason) {
        stopReason = reason;
        XML_StopParser(parser, XML_FALSE);
    }

    bool deliver(std::size_t bytes) {
        if (bytes > limits.maxDeliveredBytes - delivered) {
            stop("too much character and attribute data");
            return false;
        }
        delivered += bytes;
        return true;
    }
};

void XMLCALL onStartElement(void* data, const XML_Char* name, const XML_Char** attributes) {
    Reading& reading = *static_cast<Reading*>(data);
    if (reading.stopReason != nullptr) {
        return;
    }
    if (reading.depth >= reading.limits.maxDepth) {
        reading.stop("elements nested too deep");
        return;
    }
    if (reading.elements >= reading.limits.maxElements) {
        reading.stop("too many elements");
        return;
    }
    std::size_t bytes = std::char_traits<char>::length(name);
    for (const XML_Char** item = attributes; *item != nullptr; ++item) {
        bytes += std::char_traits<char>::length(*item);
    }
    if (!reading.deliver(bytes)) {
        return;
    }
    ++reading.depth;
    ++reading.elements;
    reading.handler.startElement(name, attributes);
}

void XMLCALL onEndElement(void* data, const XML_Char* name) {
    Reading& reading = *static_cast<Reading*>(data);
    if (reading.stopReason != nullptr) {
        return;
    }
    --reading.depth;
    reading.handler.endElement(name);
}

void XMLCALL onCharacterData(void* data, const XML_Char* text, int length) {
    Reading& reading = *static_cast<Reading*>(data);
    if (reading.stopReason != nullptr || length <= 0) {
        return;
    }
    const auto bytes = static_cast<std::size_t>(length);
    if (!reading.deliver(bytes)) {
        return;
    }
    reading.handler.characterData(std::string_view(text, bytes));
}

void XMLCALL onXmlDeclaration(void* data, const XML_Char* /*version*/, const XML_Char* encoding,
                              int /*standalone*/) {
    Reading& reading = *static_cast<Reading*>(data);
    if (encoding != nullptr) {
        reading.declaredEncoding = encoding;
    }
}

// What the unknown-encoding handler learnt: the code page the second reading
// converts from, and the name as declared for encodings iconv converts.
struct UnknownEncoding {
    int codePage = kCodePageSystem;
    std::string name;
};

int XMLCALL recordUnknownEncoding(void* slot, const XML_Char* name, XML_Encoding* info) {
    UnknownEncoding& seen = *static_cast<UnknownEncoding*>(slot);
    seen.name = name != nullptr ? name : "";
    return recordCodePage(&seen.codePage, name, info);
}

bool sameAsciiIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// A first reading that failed without an encoding it did not know is read
// again as code page 932 only when that can be what went wrong: bytes that
// are not UTF-8 in a document that declared UTF-8 or nothing. A document
// expat read in its declared single-byte encoding (ISO-8859-1, US-ASCII) or
// as UTF-16 failed on its syntax, and keeps what the first reading gave.
bool worthReadingAsCp932(const std::string& buffer, const Reading& reading) {
    if (isValidUtf8(buffer) || looksLikeUtf16Document(buffer)) {
        return false;
    }
    return !reading.declaredEncoding || sameAsciiIgnoringCase(*reading.declaredEncoding, "UTF-8");
}

void installHandlers(XML_Parser parser, Reading& reading) {
    XML_SetUserData(parser, &reading);
    XML_SetElementHandler(parser, onStartElement, onEndElement);
    XML_SetCharacterDataHandler(parser, onCharacterData);
    XML_SetXmlDeclHandler(parser, onXmlDeclaration);
    // Set every time: a parser reset restores expat's defaults.
    XML_SetBillionLaughsAttackProtectionActivationThreshold(parser, kAmplificationThresholdBytes);
    XML_SetBillionLaughsAttackProtectionMaximumAmplification(parser, kMaxAmplification);
}

int lineOf(XML_Parser parser) {
    const XML_Size line = XML_GetCurrentLineNumber(parser);
    return line > static_cast<XML_Size>(INT_MAX) ? INT_MAX : static_cast<int>(line);
}

void printParseError(std::FILE* out, ParseErrorFormat format, XML_Parser parser) {
    const XML_Error code = XML_GetErrorCode(parser);
    const XML_LChar* text = XML_ErrorString(code);
    if (text == nullptr) {
        text = "";
    }
    const int line = lineOf(parser);
    if (format == ParseErrorFormat::kIndented) {
        std::fprintf(out, "  *** Parse error at line %d:\n   (%d)%s\n", line,
                     static_cast<int>(code), text);
    } else {
        std::fprintf(out, "Parse error at line %d:\n(%d)%s\n", line, static_cast<int>(code), text);
    }
}

void printStop(std::FILE* out, const Reading& reading) {
    std::fprintf(out, "XML reading stopped at line %d: %s\n", lineOf(reading.parser),
                 reading.stopReason);
}

bool fitsParser(const std::string& buffer) {
    return buffer.size() <= static_cast<std::size_t>(INT_MAX);
}

XML_Status parseWhole(XML_Parser parser, const std::string& buffer) {
    return XML_Parse(parser, buffer.data(), static_cast<int>(buffer.size()), XML_TRUE);
}

}  // namespace

int codePageOfEncoding(std::string_view encodingName) {
    struct Name {
        std::string_view name;
        int codePage;
    };
    // The registered names and aliases with the customary ones; "shift-jis"
    // is what older Japanese documents often declare.
    static constexpr std::array<Name, 13> kNames{{
        {"shift-jis", kCodePageShiftJis},
        {"shift_jis", kCodePageShiftJis},
        {"ms_kanji", kCodePageShiftJis},
        {"csshiftjis", kCodePageShiftJis},
        {"x-sjis", kCodePageShiftJis},
        {"sjis", kCodePageShiftJis},
        {"windows-31j", kCodePageShiftJis},
        {"cswindows31j", kCodePageShiftJis},
        {"cp932", kCodePageShiftJis},
        {"euc-jp", kCodePageEucJp},
        {"x-euc-jp", kCodePageEucJp},
        {"cseucpkdfmtjapanese", kCodePageEucJp},
        {"extended_unix_code_packed_format_for_japanese", kCodePageEucJp},
    }};
    const auto sameIgnoringCase = [](std::string_view a, std::string_view b) {
        if (a.size() != b.size()) {
            return false;
        }
        for (std::size_t i = 0; i < a.size(); ++i) {
            const char c = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
            if (c != b[i]) {
                return false;
            }
        }
        return true;
    };
    for (const Name& known : kNames) {
        if (sameIgnoringCase(encodingName, known.name)) {
            return known.codePage;
        }
    }
    return kCodePageUnknown;
}

int XMLCALL recordCodePage(void* slot, const XML_Char* name, XML_Encoding* /*info*/) {
    if (slot != nullptr) {
        *static_cast<int*>(slot) = name == nullptr ? kCodePageUnknown : codePageOfEncoding(name);
    }
    return 1;
}

TwoPassResult twoPassParse(std::string& buffer, XmlHandler& handler,
                           const TwoPassSettings& settings) {
    TwoPassResult result;
    std::FILE* out = settings.diagnostics != nullptr ? settings.diagnostics : stderr;
    if (buffer.size() > settings.limits.maxDocumentBytes || !fitsParser(buffer)) {
        std::fprintf(out, "XML document of %zu bytes exceeds the limit of %zu bytes; not read\n",
                     buffer.size(), settings.limits.maxDocumentBytes);
        return result;
    }
    ParserHandle parser(XML_ParserCreate(nullptr));
    if (!parser) {
        std::fprintf(out, "XML parser could not be created\n");
        return result;
    }
    Reading reading{handler, settings.limits, parser.get(), 0, 0, 0, nullptr, std::nullopt};
    installHandlers(parser.get(), reading);
    UnknownEncoding unknown;
    XML_SetUnknownEncodingHandler(parser.get(), recordUnknownEncoding, &unknown);
    const int& codePage = unknown.codePage;

    if (parseWhole(parser.get(), buffer) == XML_STATUS_OK) {
        result.outcome = ParseOutcome::kFirstPass;
        result.codePage = codePage;
        return result;
    }
    result.codePage = codePage;
    if (reading.stopReason != nullptr) {
        printStop(out, reading);
        result.outcome = ParseOutcome::kStopped;
        return result;
    }
    printParseError(out, settings.formats.firstPass, parser.get());
    if (codePage == kCodePageSystem && !worthReadingAsCp932(buffer, reading)) {
        result.outcome = ParseOutcome::kMalformed;
        return result;
    }

    // Encodings expat does not know but iconv does are converted by name;
    // for the rest the conversion is empty and the second reading fails.
    std::string converted = codePage == kCodePageUnknown ? encodingToUtf8(unknown.name, buffer)
                                                         : codePageToUtf8(codePage, buffer);
    if (!fitsParser(converted)) {
        converted.clear();
    }
    buffer = std::move(converted);
    handler.restartDocument();
    reading.restart();
    XML_ParserReset(parser.get(), "UTF-8");
    XML_SetEncoding(parser.get(), "UTF-8");
    installHandlers(parser.get(), reading);
    if (parseWhole(parser.get(), buffer) == XML_STATUS_OK) {
        result.outcome = ParseOutcome::kSecondPass;
        return result;
    }
    if (reading.stopReason != nullptr) {
        printStop(out, reading);
        result.outcome = ParseOutcome::kStopped;
        return result;
    }
    printParseError(out, settings.formats.secondPass, parser.get());
    result.outcome = ParseOutcome::kMalformed;
    return result;
}

}  // namespace plimbo
