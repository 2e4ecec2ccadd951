/*
 * Turns message-table text into balloon messages on the viewer's action table and into the pending
 * greeting. loadMessageTable opens the character file found for the path, checks that it is a
 * regular file under the size cap and reads it whole. readMessageTable then cuts the text into
 * lines and hands each one to applyLine. applyLine parses the action, seconds and hour words with
 * a TokenCursor and expands the rest of the line with expandLineBreaks. It then either sets the
 * greeting or appends a message to an action that an "anim" line already numbered.
 */
#include "grammar/MessageTable.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>

#include "animation/AnimationManager.h"
#include "data/TokenCursor.h"
#include "platform/CharacterFileName.h"
#include "platform/MessageBox.h"
#include "viewer/PlimboViewerIF.h"

namespace plimbo {

namespace {

constexpr const char* kUndefinedActionFormat = "メッセージを設定するアクションがありません: id=%d";
constexpr const char* kUndefinedActionCaption = "MessageFile";

// These are the Shift_JIS lead-byte ranges; the byte after a lead byte is the character's second
// half, and that byte can equal the backslash 0x5C.
bool isShiftJisLeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

void reportUndefinedAction(std::int32_t action, PlimboViewerIF& viewer,
                           platform::MessageBoxService& messageBox) {
    // snprintf cuts the formatted text to 127 bytes plus the terminator, so a long id cannot
    // overflow the buffer.
    char text[128];
    std::snprintf(text, sizeof text, kUndefinedActionFormat, static_cast<int>(action));
    platform::MessageBoxRequest request;
    request.owner = viewer.mainWindow();
    request.text = text;
    request.caption = kUndefinedActionCaption;
    request.buttons = platform::MessageButtons::Ok;
    request.icon = platform::MessageIcon::Error;
    messageBox.show(request);
}

// One line as the table holds it: at most kMessageLineLength bytes, its own
// line feed kept when it fits, a CR LF pair read as a line feed.
void applyLine(std::string line, PlimboViewerIF& viewer, platform::MessageBoxService& messageBox) {
    const char first = line.empty() ? '\0' : line.front();
    // Comment lines, blank lines and lines cut to nothing at an embedded NUL all end here.
    if (!(first >= '0' && first <= '9') && first != '-') {
        return;
    }
    TokenCursor cursor;
    cursor.setPosition(line.c_str());
    const std::string actionWord = cursor.nextWord();
    // Any first word that starts with '-', such as "-3", selects the greeting; every other word
    // goes through leadingInteger.
    const std::int32_t action = actionWord.front() == '-' ? -1 : leadingInteger(actionWord);
    const std::int32_t seconds = cursor.nextInt();
    const std::string hourWord = cursor.nextWord();
    // "*" or any word that starts with it becomes -1, which stands for any hour.
    const std::int32_t hour = hourWord.starts_with('*') ? -1 : leadingInteger(hourWord);
    std::string text = expandLineBreaks(cursor.position());

    // The greeting replaces the viewer's pending message and its display seconds; the hour is
    // parsed but not stored for it.
    if (action == -1) {
        viewer.setPendingMessage(text);
        viewer.setPendingMessageSeconds(seconds);
        return;
    }
    auto& actions = viewer.animationManager().actions;
    // This rejects ids past the table and slots whose number is still negative, which means no
    // accepted "anim" line set them; each rejected line shows its own message box and adds
    // nothing.
    if (action < 0 || static_cast<std::size_t>(action) >= actions.size() ||
        actions[static_cast<std::size_t>(action)].number < 0) {
        reportUndefinedAction(action, viewer, messageBox);
        return;
    }
    actions[static_cast<std::size_t>(action)].messages.push_back(
        {-1, seconds, hour, std::move(text)});
}

}  // namespace

std::string expandLineBreaks(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The length check stops a lead byte that ends the text from pairing with a byte past the
        // end; such a byte is copied alone.
        if (isShiftJisLeadByte(static_cast<unsigned char>(c)) && i + 1 < text.size()) {
            result += c;
            result += text[++i];
        } else if (c == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            // Example: the four bytes a, backslash, n, b become the four bytes a, blank, line
            // feed, b.
            result += " \n";
            ++i;
        } else {
            result += c;
        }
    }
    return result;
}

void readMessageTable(std::string_view text, PlimboViewerIF& viewer,
                      platform::MessageBoxService& messageBox) {
    std::size_t start = 0;
    while (start < text.size()) {
        // Each line keeps its own line feed; a last line without one runs to the end of the text.
        const std::size_t feed = text.find('\n', start);
        const std::size_t end = feed == std::string_view::npos ? text.size() : feed + 1;
        std::string_view raw = text.substr(start, end - start);
        start = end;
        std::string line(raw);
        // A text-mode read gives CR LF back as LF.
        if (line.size() >= 2 && line[line.size() - 2] == '\r' && line.back() == '\n') {
            line.erase(line.size() - 2, 1);
        }
        // A line longer than kMessageLineLength bytes loses its tail, and its line feed goes with
        // it.
        if (line.size() > kMessageLineLength) {
            line.resize(kMessageLineLength);
        }
        // The words and the text end where a C string would.
        line.resize(std::min(line.size(), std::char_traits<char>::length(line.c_str())));
        applyLine(std::move(line), viewer, messageBox);
    }
}

bool loadMessageTable(const std::string& path, PlimboViewerIF& viewer,
                      platform::MessageBoxService& messageBox) {
    if (path.empty()) {
        return false;
    }
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    const std::unique_ptr<std::FILE, FileCloser> file(
        std::fopen(platform::findCharacterFile(path).c_str(), "rb"));
    struct stat status {};
    // Directories and other non-regular files are refused, just like files that cannot be opened.
    if (file == nullptr || ::fstat(::fileno(file.get()), &status) != 0 ||
        !S_ISREG(status.st_mode)) {
        return false;
    }
    if (static_cast<std::uint64_t>(status.st_size) > kMaxMessageTableSize) {
        std::fprintf(stderr, "%s: a message table of %lld bytes is too large; not read\n",
                     path.c_str(), static_cast<long long>(status.st_size));
        return false;
    }
    std::string text(static_cast<std::size_t>(status.st_size), '\0');
    // A short read shrinks the text to the bytes actually read; the table is still applied and the
    // call still returns true.
    text.resize(std::fread(text.data(), 1, text.size(), file.get()));
    readMessageTable(text, viewer, messageBox);
    return true;
}

}  // namespace plimbo
