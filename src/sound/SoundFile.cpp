/*
 * Locates and reads the sound files that the data file names. readSoundFile asks openSoundName for
 * a descriptor, which tries the name as given, then as a host path from hostPathFromDataName, then
 * the spelling findCharacterFile returns; a name ending in ".wav" that fails is tried again ending
 * in ".mp3". Every attempt goes through openRegularFile, which accepts only regular files.
 * readOpenedFile then reads the descriptor whole, up to kMaxSoundFileBytes, and any failure is
 * reported as text in the caller's error string.
 */
#include "sound/SoundFile.h"

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/CharacterFileName.h"
#include "platform/FileDescriptor.h"
#include "sound/PcmSound.h"

namespace plimbo {

namespace {

using platform::FileDescriptor;

// Pure ASCII text reads the same in code page 932 and in UTF-8, so such names skip iconv.
bool hasAsciiOnly(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Converts the whole text or nothing: a converter that cannot be opened, an invalid or incomplete
// sequence, or input left over all give nullopt.
std::optional<std::string> cp932ToUtf8(std::string_view text) {
    iconv_t converter = iconv_open("UTF-8", "CP932");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        return std::nullopt;
    }
    // A code page 932 character never grows past 3 UTF-8 bytes per input byte.
    std::string out(text.size() * 3 + 4, '\0');
    // iconv takes a non-const char** for its input, but it only advances the pointer and never
    // writes the bytes.
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* outPosition = out.data();
    std::size_t outLeft = out.size();
    const std::size_t result = iconv(converter, &in, &inLeft, &outPosition, &outLeft);
    // Closed before the result is checked, so every return path has already released the
    // converter.
    iconv_close(converter);
    if (result == static_cast<std::size_t>(-1) || inLeft != 0) {
        return std::nullopt;
    }
    // Drops the unused tail. outLeft is what remains of the 3n + 4 bytes: a 2-byte name gets 10
    // bytes, and if 3 are written, 7 are cut.
    out.resize(out.size() - outLeft);
    return out;
}

// A descriptor for the regular file at `path`, or -1. O_NONBLOCK keeps a
// pipe named like a sound from blocking the open.
int openRegularFile(const std::string& path) {
    // c_str() would end the name at an embedded NUL and open a shorter, different path, so such
    // names never open.
    if (path.find('\0') != std::string::npos) {
        return -1;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    struct stat status {};
    // fstat on the descriptor checks the very file that was opened, not whatever the path names
    // afterwards; directories, pipes and devices are closed and refused.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Opens `name` as given, then as a host path when that differs, then as the
// file on disk that the name means in another letter case.
int openSoundName(std::string_view name) {
    const std::string asGiven(name);
    int fd = openRegularFile(asGiven);
    if (fd < 0) {
        // Tried only when the name fails as given; a name that converts to itself is not opened a
        // second time.
        const std::string host = hostPathFromDataName(name);
        if (host != asGiven) {
            fd = openRegularFile(host);
        }
        if (fd < 0) {
            // Searched from the host path, so the case lookup works on UTF-8 with '/' separators;
            // an unchanged result means there is nothing else to try.
            const std::string found = platform::findCharacterFile(host);
            if (found != host) {
                fd = openRegularFile(found);
            }
        }
    }
    return fd;
}

bool endsWithWav(std::string_view name) {
    // At least 5 bytes, so ".wav" alone, with nothing before the dot, gets no ".mp3" retry.
    if (name.size() < 5) {
        return false;
    }
    std::string_view tail = name.substr(name.size() - 4);
    constexpr std::string_view kWav = ".wav";
    for (std::size_t i = 0; i < 4; ++i) {
        const char c = tail[i];
        // Only ASCII letters are lowered, so ".WAV" and ".Wav" also match.
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != kWav[i]) {
            return false;
        }
    }
    return true;
}

std::optional<std::vector<std::uint8_t>> readOpenedFile(const FileDescriptor& file,
                                                        const std::string& opened,
                                                        std::string& error) {
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) {
        error = "cannot read \"" + opened + "\": " + std::strerror(errno);
        return std::nullopt;
    }
    // A negative or over-limit size is refused before any allocation; the shift by 20 gives the
    // limit in MiB for the message.
    if (status.st_size < 0 || static_cast<std::uint64_t>(status.st_size) > kMaxSoundFileBytes) {
        error = "\"" + opened + "\" is larger than " + std::to_string(kMaxSoundFileBytes >> 20) +
                " MiB";
        return std::nullopt;
    }
    // The file may change while it is read: never take more than the size
    // seen at open, and stop early at its end.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(status.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(file.get(), bytes.data() + done, bytes.size() - done);
        // A read interrupted by a signal is retried instead of failing.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            error = "cannot read \"" + opened + "\": " + std::strerror(errno);
            return std::nullopt;
        }
        // End of file came before the size fstat saw, so the file shrank; what was read is kept.
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    // Trims the vector to the bytes actually read.
    bytes.resize(done);
    return bytes;
}

}  // namespace

// Non-ASCII names that iconv rejects come back unchanged, with no separator change, because their
// 0x5C bytes may be halves of double-byte characters.
std::string hostPathFromDataName(std::string_view name) {
    std::string path;
    if (hasAsciiOnly(name)) {
        path.assign(name);
    } else if (std::optional<std::string> utf8 = cp932ToUtf8(name)) {
        path = std::move(*utf8);  // in UTF-8 every 0x5C byte is a '\'
    } else {
        return std::string(name);
    }
    // Done after conversion. A 0x5C trail byte inside a code page 932 character is now part of a
    // multi-byte UTF-8 sequence, whose bytes are all 0x80 or above, so only real separators are
    // replaced.
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::optional<std::vector<std::uint8_t>> readRegularFile(const std::string& path,
                                                         std::string& error) {
    // No other names are tried here: the path is opened once, as given.
    const FileDescriptor file(openRegularFile(path));
    if (file.get() < 0) {
        error = "cannot open \"" + path + "\"";
        return std::nullopt;
    }
    return readOpenedFile(file, path, error);
}

std::optional<std::vector<std::uint8_t>> readSoundFile(std::string_view name, std::string& error) {
    // Tracks the name actually opened, so read errors name the ".mp3" file when the fallback was
    // used.
    std::string opened(name);
    int fd = openSoundName(name);
    if (fd < 0 && endsWithWav(name)) {
        opened = std::string(name.substr(0, name.size() - 4)) + ".mp3";
        fd = openSoundName(opened);
    }
    const FileDescriptor file(fd);
    if (fd < 0) {
        // The open error names what the data file asked for, not the ".mp3" fallback.
        error = "cannot open sound file \"" + std::string(name) + "\"";
        return std::nullopt;
    }
    return readOpenedFile(file, opened, error);
}

}  // namespace plimbo
