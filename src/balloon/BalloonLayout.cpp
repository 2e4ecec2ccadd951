/*
 * Splits balloon text into lines by walking it one code-page-932 character at a time. Each
 * finished line is converted to UTF-8 and measured, and it widens the result when it is the widest
 * so far. When runs are wanted, the line is recorded at the current y before y moves down.
 */
#include "balloon/BalloonLayout.h"

#include <algorithm>
#include <string>

#include "balloon/Cp932.h"
#include "xml/CodePageConversion.h"

namespace plimbo {

BalloonLayoutResult layoutBalloonLines(std::string_view text, std::size_t length, int startY,
                                       platform::BalloonFont font,
                                       const platform::BalloonTextMetrics& metrics,
                                       std::vector<platform::BalloonTextRun>* runs) {
    // A length past the end of the text is cut to the text's size.
    length = std::min(length, text.size());
    BalloonLayoutResult result{0, startY};
    auto emitLine = [&](std::size_t begin, std::size_t end) {
        std::string utf8 = codePageToUtf8(kCodePageShiftJis, text.substr(begin, end - begin));
        const platform::BalloonTextSize size = metrics.measure(font, utf8);
        result.widestLine = std::max(result.widestLine, size.width);
        if (runs != nullptr) {
            runs->push_back(platform::BalloonTextRun{
                font, kBalloonTextInset, result.endY + kBalloonTextInset, std::move(utf8)});
        }
        result.endY += size.height + size.height / 4;
    };

    std::size_t lineStart = 0;
    std::size_t i = 0;
    while (i < length) {
        const bool lineFeed = text[i] == '\n';
        // The check reads text rather than length, so the mark's "0" may lie just past length.
        // Only the backslash is skipped, so the "0" begins the next line.
        const bool pageMark = text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '0';
        if (lineFeed || pageMark) {
            emitLine(lineStart, i);
            ++i;
            lineStart = i;
            continue;
        }
        i += cp932CharacterLength(text.substr(i, length - i));
        // The last line is emitted when the walk reaches length. Text ending in a line feed
        // therefore emits no empty trailing line, and a length of 0 emits no line at all.
        if (i >= length) {
            emitLine(lineStart, length);
        }
    }
    return result;
}

}  // namespace plimbo
