/*
 * Writes, detects and removes the XDG autostart entry, and tells where the program runs from.
 * desktopEntryText checks each text with representable, quotes every Exec argument with
 * quoteExecArgument, then escapes the whole Exec line and the other values with escapeStringValue;
 * createEntry writes that text to a temporary file beside the entry and renames it into place.
 * folder() takes the folder given at construction or derives one from the environment at each
 * call, and entryPath, entryExists, createEntry and removeEntry all go through it. onOpticalDisc
 * parses mountinfo text, which currentDirectoryOnOpticalDisc reads for the current directory.
 */
#include "platform/qt/XdgAutostart.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace plimbo::platform::qt {
namespace {

// Longest directory name getcwd is asked for.
constexpr std::size_t kMaxDirectoryLength = 1 << 20;

// Takes the sequence length from the lead byte (0xxxxxxx one, 110xxxxx two, 1110xxxx three,
// 11110xxx four); a stray continuation byte or 0xF8 and up fails. For C3 A9 the code is (0x03 <<
// 6) | 0x29 = 0xE9.
bool validUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        std::uint32_t code = 0;
        if (lead < 0x80) {
            length = 1;
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text fails instead of reading past it.
        if (i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (next & 0x3F);
        }
        // Refuses overlong forms (C0 80 decodes to 0, below 0x80 for two bytes), values past
        // U+10FFFF and UTF-16 surrogate halves; the first two slots are never used.
        constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

// Tab, line feed and carriage return can be escaped; other control
// characters cannot appear in an entry at all.
bool representable(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // DEL is refused along with the C0 controls.
        if ((byte < 0x20 && c != '\t' && c != '\n' && c != '\r') || byte == 0x7F) {
            return false;
        }
    }
    return validUtf8(text);
}

// Decodes the three-digit octal escapes mountinfo uses in paths, first digit 0 to 3: \040 becomes
// a space (4 * 8 + 0 = 32). A backslash without three such digits after it is kept as it is.
std::string unescapeMountField(std::string_view field) {
    std::string result;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' &&
            field[i + 1] <= '3' && field[i + 2] >= '0' && field[i + 2] <= '7' &&
            field[i + 3] >= '0' && field[i + 3] <= '7') {
            result.push_back(static_cast<char>((field[i + 1] - '0') * 64 +
                                               (field[i + 2] - '0') * 8 + (field[i + 3] - '0')));
            i += 3;
        } else {
            result.push_back(field[i]);
        }
    }
    return result;
}

// Compares whole comma-separated items, so "ro" matches in "rw,ro" but not in "errors=remount-ro";
// when no comma is left, the item runs to the end of the text.
bool hasOption(std::string_view options, std::string_view wanted) {
    std::size_t start = 0;
    while (start <= options.size()) {
        const std::size_t end = std::min(options.find(',', start), options.size());
        if (options.substr(start, end - start) == wanted) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

// `directory` is `mountPoint` or lies below it.
bool below(std::string_view directory, std::string_view mountPoint) {
    // Every absolute path lies below the root mount.
    if (mountPoint == "/") {
        return !directory.empty() && directory.front() == '/';
    }
    if (directory.substr(0, mountPoint.size()) != mountPoint) {
        return false;
    }
    // The match must end at a slash or at the end, so /media/cd does not count as below /media/c.
    return directory.size() == mountPoint.size() || directory[mountPoint.size()] == '/';
}

// Skips runs of spaces, so no field is ever empty.
std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> result;
    std::size_t start = 0;
    while (start < line.size()) {
        while (start < line.size() && line[start] == ' ') {
            ++start;
        }
        const std::size_t end = std::min(line.find(' ', start), line.size());
        if (end > start) {
            result.push_back(line.substr(start, end - start));
        }
        start = end;
    }
    return result;
}

std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    // An empty variable counts as unset, so the front() checks in folder() always have a character
    // to read.
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::string(value);
}

bool makeFolders(const std::string& path) {
    // Creates each prefix ending before a slash, then the whole path: for
    // /home/u/.config/autostart it makes /home, /home/u, /home/u/.config, then the full path.
    // Starting the search at 1 keeps the leading slash from giving an empty prefix; folders that
    // exist already are accepted.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos) {
            break;
        }
    }
    // EEXIST also comes for a file that is not a folder, so the final path is checked to be a
    // directory.
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

// Example: a$b"c becomes "a\$b\"c" and 10% becomes "10%%"; blanks need no escape inside the
// quotes.
std::string quoteExecArgument(std::string_view argument) {
    std::string quoted = "\"";
    for (const char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            quoted.push_back('\\');
        } else if (c == '%') {
            quoted.push_back('%');
        }
        quoted.push_back(c);
    }
    quoted.push_back('"');
    return quoted;
}

// Also applied to the already quoted Exec line, so every backslash placed by quoteExecArgument is
// written twice in the file.
std::string escapeStringValue(std::string_view value) {
    std::string escaped;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        switch (c) {
            case '\\':
                escaped += "\\\\";
                break;
            case '\n':
                escaped += "\\n";
                break;
            case '\t':
                escaped += "\\t";
                break;
            case '\r':
                escaped += "\\r";
                break;
            case ' ':
                // Blanks after the equals sign are dropped by readers.
                escaped += i == 0 ? "\\s" : " ";
                break;
            default:
                escaped.push_back(c);
        }
    }
    return escaped;
}

// Any text with bad UTF-8 or a control character other than tab, line feed and carriage return
// gives nothing rather than a damaged entry; Name is always Plimbo.
std::optional<std::string> desktopEntryText(const AutostartEntry& entry) {
    if (!representable(entry.executable) || !representable(entry.workingDirectory) ||
        !representable(entry.description)) {
        return std::nullopt;
    }
    std::string exec = quoteExecArgument(entry.executable);
    for (const std::string& argument : entry.arguments) {
        if (!representable(argument)) {
            return std::nullopt;
        }
        exec += ' ';
        exec += quoteExecArgument(argument);
    }
    std::string text = "[Desktop Entry]\nType=Application\nName=Plimbo\n";
    text += "Comment=" + escapeStringValue(entry.description) + "\n";
    text += "Exec=" + escapeStringValue(exec) + "\n";
    text += "Path=" + escapeStringValue(entry.workingDirectory) + "\n";
    text += "Terminal=false\n";
    return text;
}

// Each mount line whose mount point holds the directory and is no shorter than the best so far
// replaces the verdict, so the answer comes from the innermost mount.
bool onOpticalDisc(std::string_view mountInfo, std::string_view directory) {
    std::size_t bestLength = 0;
    bool found = false;
    bool optical = false;
    std::size_t start = 0;
    while (start < mountInfo.size()) {
        const std::size_t end = std::min(mountInfo.find('\n', start), mountInfo.size());
        const std::vector<std::string_view> parts = fields(mountInfo.substr(start, end - start));
        start = end + 1;
        // id parent major:minor root mount-point options [optional...] - type source super-options
        std::size_t dash = 6;
        while (dash < parts.size() && parts[dash] != "-") {
            ++dash;
        }
        // The file system type is the field right after the dash, so a line without it is skipped.
        if (parts.size() < 7 || dash + 1 >= parts.size()) {
            continue;
        }
        const std::string mountPoint = unescapeMountField(parts[4]);
        if (!below(directory, mountPoint)) {
            continue;
        }
        // The longest mount point holds the directory; of equal ones the
        // later, mounted over the earlier.
        if (found && mountPoint.size() < bestLength) {
            continue;
        }
        found = true;
        bestLength = mountPoint.size();
        const std::string_view type = parts[dash + 1];
        // Read-only may show in the mount's own options or in the super options; a missing
        // super-options field counts as none.
        const std::string_view superOptions = dash + 3 < parts.size() ? parts[dash + 3] : "";
        const bool readOnly = hasOption(parts[5], "ro") || hasOption(superOptions, "ro");
        // A writable mount, or one of another type, over the disc replaces the verdict and makes
        // the answer false.
        optical = (type == "iso9660" || type == "udf") && readOnly;
    }
    return found && optical;
}

// readlink adds no terminator and cuts a long target silently, so a result that fills the buffer
// may be cut short: the buffer doubles from 4096 until the target fits or kMaxDirectoryLength is
// reached.
std::optional<std::string> XdgAutostart::executablePath() const {
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) {
            return std::nullopt;
        }
        if (static_cast<std::size_t>(length) < buffer.size()) {
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        }
        if (buffer.size() >= kMaxDirectoryLength) {
            return std::nullopt;
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::optional<std::string> XdgAutostart::currentDirectory() const {
    std::vector<char> buffer(4096);
    for (;;) {
        // getcwd fails with ERANGE when the buffer is too small; only that failure is retried with
        // a doubled buffer.
        if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
            return std::string(buffer.data());
        }
        if (errno != ERANGE || buffer.size() >= kMaxDirectoryLength) {
            return std::nullopt;
        }
        buffer.resize(buffer.size() * 2);
    }
}

bool XdgAutostart::currentDirectoryOnOpticalDisc() const {
    const std::optional<std::string> directory = currentDirectory();
    if (!directory) {
        return false;
    }
    // The mount table is read whole before parsing; a file that cannot be opened counts as not on
    // a disc.
    std::ifstream file(mountInfoPath_);
    if (!file) {
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return onOpticalDisc(text.str(), *directory);
}

// A folder given at construction wins; otherwise the environment is read at each call, so a change
// between calls is seen.
std::optional<std::string> XdgAutostart::folder() const {
    if (folder_) {
        return folder_;
    }
    // Only an absolute XDG_CONFIG_HOME counts; a relative one is ignored.
    if (const auto config = environment("XDG_CONFIG_HOME"); config && config->front() == '/') {
        return *config + "/autostart";
    }
    if (const auto home = environment("HOME"); home && home->front() == '/') {
        return *home + "/.config/autostart";
    }
    return std::nullopt;
}

std::optional<std::string> XdgAutostart::entryPath() const {
    const std::optional<std::string> where = folder();
    if (!where) {
        return std::nullopt;
    }
    return *where + "/" + kAutostartFileName;
}

std::optional<bool> XdgAutostart::entryExists() const {
    const std::optional<std::string> path = entryPath();
    if (!path) {
        return std::nullopt;
    }
    struct stat info {};
    // lstat, so a symbolic link at the path counts as an entry even when it points nowhere.
    return ::lstat(path->c_str(), &info) == 0;
}

bool XdgAutostart::createEntry(const AutostartEntry& entry) {
    const std::optional<std::string> where = folder();
    const std::optional<std::string> text = desktopEntryText(entry);
    // makeFolders runs only when both the folder and the text exist, so a refused entry creates no
    // folders.
    if (!where || !text || !makeFolders(*where)) {
        return false;
    }
    const std::string path = *where + "/" + kAutostartFileName;
    // Written beside the entry and renamed over it, so a reader never sees
    // half an entry.
    std::string temporary = path + ".XXXXXX";
    // mkstemp replaces the six X characters in place, so temporary then names the created file for
    // rename and unlink; fchmod below sets its mode to 0644.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        return false;
    }
    std::size_t written = 0;
    // write may take fewer bytes than asked; the loop goes on from where it stopped, retries on
    // EINTR and stops on any other error or a zero return.
    while (written < text->size()) {
        const ssize_t n = ::write(fd, text->data() + written, text->size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    const bool complete = written == text->size() && ::fchmod(fd, 0644) == 0;
    // close runs first in every case so the descriptor is released; on any failure the temporary
    // file is removed and an existing entry stays as it was.
    if (::close(fd) != 0 || !complete || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool XdgAutostart::removeEntry() {
    const std::optional<std::string> path = entryPath();
    // A missing entry makes unlink fail, so removing one that is not there returns false.
    return path && ::unlink(path->c_str()) == 0;
}

}  // namespace plimbo::platform::qt
