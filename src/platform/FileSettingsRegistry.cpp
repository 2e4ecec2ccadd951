#include "platform/FileSettingsRegistry.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace plimbo::platform {
namespace {

namespace fs = std::filesystem;

constexpr const char* kHeader = "# Plimbo settings. Lines: name, type, size in bytes, value.";
// A settings file is a few hundred bytes; anything far larger is not ours.
constexpr std::uintmax_t kMaxFileSize = 1 << 20;

using ValueMap = std::map<std::string, RegistryValue>;

const char* typeName(ValueType type) {
    switch (type) {
        case ValueType::String:
            return "sz";
        case ValueType::Binary:
            return "binary";
        case ValueType::Dword:
            return "dword";
    }
    return "binary";
}

// Names match case-sensitively, so a type written as "DWORD" is unknown and makes the whole file
// unusable.
std::optional<ValueType> typeFromName(const std::string& name) {
    if (name == "sz")
        return ValueType::String;
    if (name == "binary")
        return ValueType::Binary;
    if (name == "dword")
        return ValueType::Dword;
    return std::nullopt;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Strings keep their bytes; only the bytes that would break the line format
// (control bytes, backslash, DEL) are written as \xNN.
std::string escapeText(const std::vector<std::uint8_t>& data) {
    std::string out;
    for (const auto byte : data) {
        // A tab (0x09), for example, becomes "\x09", so it cannot split the line's fields. Bytes
        // from 0x80 up pass unchanged, which keeps UTF-8 text as it is.
        if (byte < 0x20 || byte == '\\' || byte == 0x7F) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\x%02x", byte);
            out += buffer;
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> unescapeText(const std::string& text) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out.push_back(static_cast<std::uint8_t>(text[i]));
            continue;
        }
        // A backslash must be followed by "x" and two more characters that are hex digits. A
        // trailing "\x4" or any other escape rejects the whole value.
        if (i + 3 >= text.size() || text[i + 1] != 'x') {
            return std::nullopt;
        }
        const int high = hexDigit(text[i + 2]);
        const int low = hexDigit(text[i + 3]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        out.push_back(static_cast<std::uint8_t>(high * 16 + low));
        i += 3;
    }
    return out;
}

std::string formatValue(const RegistryValue& value) {
    switch (value.type) {
        case ValueType::Dword: {
            std::uint32_t number = 0;
            // Reads up to the first four bytes, low byte first, so {0x02, 0x01, 0x00, 0x00} prints
            // as "258".
            for (std::size_t i = 0; i < value.data.size() && i < 4; ++i) {
                number |= static_cast<std::uint32_t>(value.data[i]) << (8 * i);
            }
            return std::to_string(number);
        }
        case ValueType::String:
            return escapeText(value.data);
        case ValueType::Binary: {
            std::string out;
            for (const auto byte : value.data) {
                char buffer[4];
                std::snprintf(buffer, sizeof buffer, "%02x", byte);
                out += buffer;
            }
            return out;
        }
    }
    return {};
}

std::optional<std::vector<std::uint8_t>> parsePayload(ValueType type, const std::string& text) {
    switch (type) {
        case ValueType::Dword: {
            // Ten digits at most keeps strtoull from overflowing. "4294967296" has ten digits and
            // is still refused by the next check; signs, spaces and empty text are refused here.
            if (text.empty() || text.size() > 10 ||
                text.find_first_not_of("0123456789") != std::string::npos) {
                return std::nullopt;
            }
            const unsigned long long number = std::strtoull(text.c_str(), nullptr, 10);
            if (number > 0xFFFFFFFFull) {
                return std::nullopt;
            }
            // Always four bytes, low byte first, so the size field of a dword line must read "4".
            std::vector<std::uint8_t> data(4);
            for (int i = 0; i < 4; ++i) {
                data[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(number >> (8 * i));
            }
            return data;
        }
        case ValueType::String:
            return unescapeText(text);
        case ValueType::Binary: {
            if (text.size() % 2 != 0) {
                return std::nullopt;
            }
            std::vector<std::uint8_t> data;
            for (std::size_t i = 0; i < text.size(); i += 2) {
                const int high = hexDigit(text[i]);
                const int low = hexDigit(text[i + 1]);
                if (high < 0 || low < 0) {
                    return std::nullopt;
                }
                data.push_back(static_cast<std::uint8_t>(high * 16 + low));
            }
            return data;
        }
    }
    return std::nullopt;
}

// Parses a whole file; any malformed line makes the whole file unusable, so
// that a damaged file is never half-trusted.
std::optional<ValueMap> parseFile(const std::string& content, std::string& error) {
    ValueMap values;
    std::istringstream lines(content);
    std::string line;
    int number = 0;
    // Line numbers count every line from 1, comments included, so the error names the line as a
    // reader sees it in the file.
    while (std::getline(lines, line)) {
        ++number;
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::vector<std::string> fields;
        std::size_t start = 0;
        // Splits at the first three tabs only. The value field takes the rest of the line, and it
        // never holds a tab because escapeText writes a tab as "\x09".
        for (int i = 0; i < 3; ++i) {
            const auto tab = line.find('\t', start);
            if (tab == std::string::npos) {
                break;
            }
            fields.push_back(line.substr(start, tab - start));
            start = tab + 1;
        }
        fields.push_back(line.substr(start));
        if (fields.size() != 4 || fields[0].empty()) {
            error = "line " + std::to_string(number) + " does not have four fields";
            return std::nullopt;
        }
        const auto type = typeFromName(fields[1]);
        if (!type) {
            error = "line " + std::to_string(number) + " has an unknown type";
            return std::nullopt;
        }
        const auto payload = parsePayload(*type, fields[3]);
        // The size field must equal the decoded length exactly. "Volume<TAB>dword<TAB>4<TAB>258"
        // passes, but a size written as "04" does not.
        if (!payload || fields[2] != std::to_string(payload->size())) {
            error = "line " + std::to_string(number) + " has a value that does not match its size";
            return std::nullopt;
        }
        // When a name appears twice, its last line wins.
        values[fields[0]] = RegistryValue{*type, *payload};
    }
    return values;
}

std::string serialize(const ValueMap& values) {
    std::string out = std::string(kHeader) + "\n";
    for (const auto& [name, value] : values) {
        out += name + "\t" + typeName(value.type) + "\t" + std::to_string(value.data.size()) +
               "\t" + formatValue(value) + "\n";
    }
    return out;
}

bool writeAtomically(const fs::path& file, const std::string& content) {
    // The temporary file sits in the same folder as the target, so the rename replaces the target
    // in one step.
    const fs::path temporary = file.string() + ".tmp";
    // Mode 0600 lets only the owner read the new file. O_TRUNC empties any leftover temporary file
    // before writing.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    const char* data = content.data();
    std::size_t left = content.size();
    bool ok = true;
    // write may take fewer bytes than asked, so the loop goes on from where it stopped; a call
    // interrupted by a signal is retried.
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    // fsync puts the content on disk before the rename points the name at it. A failed fsync or
    // close counts as a failed write.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    // On any failure the temporary file is removed and the original file stays as it was.
    if (!ok || std::rename(temporary.c_str(), file.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

enum class ReadResult { Missing, Corrupt, Ok };

ReadResult readValues(const fs::path& file, ValueMap& values) {
    std::error_code code;
    if (!fs::exists(file, code)) {
        return ReadResult::Missing;
    }
    std::string error;
    const auto size = fs::file_size(file, code);
    if (code || size > kMaxFileSize) {
        error = code ? code.message() : "file is too large";
    } else {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        if (!in && !in.eof()) {
            error = "cannot be read";
        } else if (auto parsed = parseFile(content.str(), error)) {
            values = std::move(*parsed);
            return ReadResult::Ok;
        }
    }
    // Reported each time such a file is opened, until a write moves it aside.
    std::fprintf(stderr, "plimbo: ignoring the settings file %s: %s\n", file.c_str(),
                 error.c_str());
    return ReadResult::Corrupt;
}

class FileSettingsKey final : public SettingsKey {
  public:
    // keepAsideFirst marks a key whose file was unusable, so its old file is moved aside before
    // the first write.
    FileSettingsKey(fs::path file, ValueMap values, bool keepAsideFirst)
        : file_(std::move(file)), values_(std::move(values)), keepAside_(keepAsideFirst) {}
    ~FileSettingsKey() override { close(); }

    std::optional<RegistryValue> query(const std::string& name) const override {
        const auto found = values_.find(name);
        if (found == values_.end()) {
            return std::nullopt;
        }
        return found->second;
    }

    void set(const std::string& name, const RegistryValue& value) override {
        // Names are one field of a line: they cannot hold tabs or line ends.
        if (name.empty() || name.find_first_of("\t\n\r") != std::string::npos) {
            return;
        }
        values_[name] = value;
        dirty_ = true;
    }

    // Writes only when set has changed something since the last close, and returns true when there
    // is nothing to write.
    bool close() override {
        if (!dirty_) {
            return true;
        }
        // Cleared before writing, so a failed write returns false once and the destructor's close
        // does not try again.
        dirty_ = false;
        if (keepAside_) {
            std::error_code code;
            fs::rename(file_, file_.string() + ".corrupt", code);
            keepAside_ = false;
        }
        return writeAtomically(file_, serialize(values_));
    }

  private:
    fs::path file_;
    ValueMap values_;
    bool keepAside_;
    bool dirty_ = false;
};

}  // namespace

FileSettingsRegistry::FileSettingsRegistry(std::filesystem::path directory)
    : directory_(std::move(directory)) {}

std::filesystem::path FileSettingsRegistry::defaultDirectory() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // XDG_CONFIG_HOME is used only when it is absolute. A relative or empty value falls back to
    // HOME, and without HOME to ".".
    if (config != nullptr && config[0] == '/') {
        return fs::path(config) / "plimbo";
    }
    const char* home = std::getenv("HOME");
    return fs::path(home != nullptr ? home : ".") / ".config" / "plimbo";
}

std::filesystem::path FileSettingsRegistry::fileFor(const std::string& keyName) const {
    // "Software\Plimbo" -> "Software-Plimbo.conf": one file per key.
    std::string base;
    // Every byte other than an ASCII letter, a digit, '_' or '.' becomes '-', so "a b" and "a-b"
    // map to the same file.
    for (const char c : keyName) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '_' || c == '.';
        base += plain ? c : '-';
    }
    return directory_ / (base + ".conf");
}

// Reads the file again on every call. A missing or unusable file gives null unless `create` is
// set. Then the folder is created and an empty key returned, whose file is written only after a
// value is set and the key closed.
std::unique_ptr<SettingsKey> FileSettingsRegistry::openKey(const std::string& name, bool create) {
    const fs::path file = fileFor(name);
    ValueMap values;
    const ReadResult result = readValues(file, values);
    if (result == ReadResult::Ok) {
        return std::make_unique<FileSettingsKey>(file, std::move(values), false);
    }
    if (!create) {
        return nullptr;
    }
    std::error_code code;
    fs::create_directories(directory_, code);
    if (!fs::is_directory(directory_, code)) {
        return nullptr;
    }
    // Only a Corrupt result asks the new key to move the old file aside; a missing file leaves
    // nothing to keep.
    return std::make_unique<FileSettingsKey>(file, ValueMap{}, result == ReadResult::Corrupt);
}

bool FileSettingsRegistry::deleteKey(const std::string& name) {
    std::error_code code;
    // True only when a file was removed; a missing file or an error gives false.
    return fs::remove(fileFor(name), code);
}

}  // namespace plimbo::platform
