// The one way the system parses XML: expat over a whole buffer, then, if the
// encoding defeated it (Shift_JIS, EUC-JP, any other encoding iconv knows,
// undeclared non-UTF-8), once more over the buffer converted to UTF-8.
// "message.xml" and feeds both use it.
#pragma once

#include <expat.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "xml/XmlHandler.h"
#include "xml/XmlLimits.h"

namespace plimbo {

// The two layouts of the parse-error lines (line number, expat error code,
// expat error text):
//   kIndented: "  *** Parse error at line %d:\n   (%d)%s\n"
//   kPlain:    "Parse error at line %d:\n(%d)%s\n"
enum class ParseErrorFormat { kIndented, kPlain };

struct ParseErrorFormats {
    ParseErrorFormat firstPass;
    ParseErrorFormat secondPass;
};

inline constexpr ParseErrorFormats kTreeErrorFormats{ParseErrorFormat::kIndented,
                                                     ParseErrorFormat::kPlain};
inline constexpr ParseErrorFormats kFeedErrorFormats{ParseErrorFormat::kPlain,
                                                     ParseErrorFormat::kPlain};

struct TwoPassSettings {
    ParseErrorFormats formats = kFeedErrorFormats;
    // Where error and limit lines go.
    std::FILE* diagnostics = stderr;
    XmlLimits limits;
};

enum class ParseOutcome {
    kFirstPass,   // well formed as delivered
    kSecondPass,  // well formed after conversion from the recorded code page
    kMalformed,   // the error lines were printed; what was delivered before stays delivered
    kStopped,     // a limit ended the reading (a warning was printed)
    kRejected,    // too large to read, or no parser could be made; nothing was delivered
};

struct TwoPassResult {
    ParseOutcome outcome = ParseOutcome::kRejected;
    // 0, 932, 51932 or -1, as recordCodePage left it.
    int codePage = 0;
};

// The code page of a declared encoding expat does not know: 932 for the
// Shift_JIS names, 51932 for the EUC-JP names (both in any case), -1 for
// anything else.
int codePageOfEncoding(std::string_view encodingName);

// expat's unknown-encoding handler: stores codePageOfEncoding(name) in the
// int that `slot` points to and returns 1 without describing the encoding,
// which makes expat refuse it ("unknown encoding"), so the first reading
// ends before any element and the second reading converts from the
// recorded code page.
int XMLCALL recordCodePage(void* slot, const XML_Char* name, XML_Encoding* info);

// Parses `buffer` into `handler`.
// 1. expat reads the whole buffer as it is; a declaration of an encoding expat
//    does not know is recorded by recordCodePage, with its name.
// 2. If that fails, the first error line is printed. A second reading
//    follows when the first failed on the encoding: a Shift_JIS, EUC-JP or
//    other unknown declaration, or bytes that are not UTF-8 in a document
//    that declared UTF-8 or nothing (read as code page 932). A document that
//    expat read in the encoding it declared (ISO-8859-1, US-ASCII, UTF-16)
//    or that is well-formed UTF-8 failed on its syntax and is not read
//    again: converting it would only garble what the first reading gave.
//    For the second reading the handler's restartDocument() is called,
//    `buffer` is replaced by its conversion to UTF-8 (through iconv by the
//    declared name for encodings expat does not know; empty when iconv does
//    not know the name either, which then fails with "no element found"),
//    and expat reads it with UTF-8 forced. If that fails the second error
//    line is printed.
// expat's protection against entity amplification stays on in both
// readings, and `settings.limits` bound what reaches the handler.
TwoPassResult twoPassParse(std::string& buffer, XmlHandler& handler,
                           const TwoPassSettings& settings = {});

}  // namespace plimbo
