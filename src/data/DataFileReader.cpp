#include "data/DataFileReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "data/LineScrambling.h"
#include "data/MYERRORCODE.h"
#include "platform/FileDescriptor.h"

namespace plimbo {
namespace {

constexpr unsigned char kLineFeed = 0x0A;
constexpr unsigned char kCarriageReturn = 0x0D;
// A stored 0xFF reads as the end of the data, like the real end.
constexpr unsigned char kEndOfData = 0xFF;

// Counted eight bytes at a time: a byte is a line feed exactly when it is 0
// after the XOR, and the masked add marks each zero byte with its top bit
// clear, without the borrows of the usual has-zero trick. The per-byte marks
// are summed in the lanes of one word for up to 255 words before the lanes
// are added up.
std::int32_t countLineFeeds(const char* bytes, std::size_t size) {
    constexpr std::uint64_t kFeeds = 0x0A0A0A0A0A0A0A0Aull;
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kEvenBytes = 0x00FF00FF00FF00FFull;
    std::int64_t count = 0;
    std::size_t i = 0;
    while (i + 8 <= size) {
        std::uint64_t lanes = 0;
        const std::size_t stop = std::min(size - 7, i + 8 * 255);
        for (; i < stop; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes + i, 8);
            word ^= kFeeds;
            lanes += (~(((word & kLow7) + kLow7) | word | kLow7) >> 7) & kOnes;
        }
        const std::uint64_t pairs = (lanes & kEvenBytes) + ((lanes >> 8) & kEvenBytes);
        count += static_cast<std::int64_t>((pairs * 0x0001000100010001ull) >> 48);
    }
    for (; i < size; ++i) {
        count += bytes[i] == '\n';
    }
    return static_cast<std::int32_t>(count);
}

std::unique_ptr<char[]> allocateBuffer(std::size_t size) {
    try {
        // One byte at least, so that an empty file still "holds" data.
        return std::make_unique_for_overwrite<char[]>(std::max<std::size_t>(size, 1));
    } catch (const std::bad_alloc&) {
        throw MYERRORCODE::OutOfMemory;
    }
}

using platform::FileDescriptor;

}  // namespace

void DataFileReader::open(const std::string& path, DataFileMode mode) {
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status {};
    // Directories, pipes and devices have no size to read in one go; they are
    // reported like a missing file.
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        throw MYERRORCODE::FileNotOpened;
    }
    if (status.st_size < 0 || static_cast<std::uint64_t>(status.st_size) > kMaxFileSize) {
        throw MYERRORCODE::FileTooLarge;
    }
    const auto size = static_cast<std::size_t>(status.st_size);
    auto data = allocateBuffer(size);
    // Normally one read call; the loop only covers interrupted or short reads.
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(file.get(), data.get() + done, size - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            throw MYERRORCODE::ReadFailed;  // error, or the file shrank
        }
        done += static_cast<std::size_t>(got);
    }
    adopt(std::move(data), size, mode, path);
}

void DataFileReader::openBuffer(std::span<const char> bytes, DataFileMode mode) {
    if (bytes.size() > kMaxFileSize) {
        throw MYERRORCODE::FileTooLarge;
    }
    auto data = allocateBuffer(bytes.size());
    std::copy(bytes.begin(), bytes.end(), data.get());
    adopt(std::move(data), bytes.size(), mode, std::string());
}

void DataFileReader::adopt(std::unique_ptr<char[]> data, std::size_t size, DataFileMode mode,
                           std::string path) {
    data_ = std::move(data);
    size_ = size;
    position_ = 0;
    scrambled_ = isScrambledMode(mode);
    sectionMarkers_ = mode == DataFileMode::ScrambledWithMarker;
    lineTotal_ = countLineFeeds(data_.get(), size_);
    line_.clear();
    lastLineLength_ = 0;
    lineStart_ = 0;
    nextCarriageReturn_ = nextByteAt(kCarriageReturn, 0);
    nextEndOfData_ = nextByteAt(kEndOfData, 0);
    cursor_ = TokenCursor();
    path_ = std::move(path);
}

std::size_t DataFileReader::nextByteAt(unsigned char byte, std::size_t from) const {
    if (from >= size_) {
        return size_;
    }
    const void* found = std::memchr(data_.get() + from, byte, size_ - from);
    return found != nullptr
               ? static_cast<std::size_t>(static_cast<const char*>(found) - data_.get())
               : size_;
}

void DataFileReader::releaseData() {
    data_.reset();
    size_ = 0;
    position_ = 0;
    lineStart_ = 0;
    nextCarriageReturn_ = 0;
    nextEndOfData_ = 0;
}

namespace {

// Text byte i of a stored line of n content bytes: scrambled lines swap byte
// k with byte n - 2 - k for even k below n / 2 and store every byte one lower.
unsigned char textByteAt(const unsigned char* stored, std::size_t n, std::size_t i,
                         bool scrambled) {
    if (!scrambled) {
        return stored[i];
    }
    std::size_t from = i;
    if (n > 3 && i + 1 < n) {
        const std::size_t partner = n - 2 - i;
        if (i % 2 == 0 && i < n / 2) {
            from = partner;
        } else if (partner % 2 == 0 && partner < n / 2) {
            from = partner;
        }
    }
    return textByte(stored[from]);
}

}  // namespace

DataFileReader::IndentedLines DataFileReader::countIndentedLinesAhead() const {
    IndentedLines counts;
    if (data_ == nullptr) {
        return counts;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(data_.get());
    std::size_t start = position_;
    while (start < size_) {
        const void* feed = std::memchr(bytes + start, '\n', size_ - start);
        const std::size_t end =
            feed != nullptr
                ? static_cast<std::size_t>(static_cast<const unsigned char*>(feed) - bytes)
                : size_;
        std::size_t n = end - start;
        if (n > 0 && bytes[start + n - 1] == '\r') {
            --n;
        }
        if (n > 0) {
            const unsigned char* line = bytes + start;
            const auto text = [&](std::size_t i) {
                return i < n ? textByteAt(line, n, i, scrambled_) : '\0';
            };
            if (text(0) != ' ') {
                break;
            }
            std::size_t i = 1;
            while (i < n && text(i) == ' ') {
                ++i;
            }
            const unsigned char first = text(i);
            const unsigned char second = text(i + 1);
            const auto endsWord = [](unsigned char c) {
                return c == '\0' || isDataSpace(static_cast<char>(c));
            };
            const bool ends = endsWord(second);
            if (first == 'v' && ends) {
                ++counts.vertices;
            } else if (first == 'f' && ends) {
                ++counts.faces;
            } else if (first == 'v' && endsWord(text(i + 2))) {
                counts.normals += second == 'n';
                counts.textureCoordinates += second == 't';
            }
        }
        start = end + 1;
    }
    return counts;
}

std::int32_t DataFileReader::lineNumber() const {
    if (data_ == nullptr) {
        return 0;
    }
    const std::size_t end = std::min(lineStart_, size_);
    std::int64_t ends = 0;
    for (std::size_t i = 0; i < end; ++i) {
        const char c = data_[i];
        if (c == '\n' || (c == '\r' && (i + 1 >= size_ || data_[i + 1] != '\n'))) {
            ++ends;
        }
    }
    return static_cast<std::int32_t>(
        std::min<std::int64_t>(ends + 1, std::numeric_limits<std::int32_t>::max()));
}

LineEnd DataFileReader::readLine() {
    line_.clear();
    // The cursor may point into the old line; park it on an empty text.
    cursor_.setPosition("");
    const auto* bytes = reinterpret_cast<const unsigned char*>(data_.get());
    const std::size_t start = position_;
    lineStart_ = start;
    std::size_t end = size_;
    if (start < size_) {
        // The line ends at the first LF, CR or 0xFF. CR and 0xFF are rare:
        // where each next occurs is kept from line to line and looked up
        // again only once passed, so the search per line is one memchr for
        // the LF, up to the nearer of the two.
        if (nextCarriageReturn_ < start) {
            nextCarriageReturn_ = nextByteAt(kCarriageReturn, start);
        }
        if (nextEndOfData_ < start) {
            nextEndOfData_ = nextByteAt(kEndOfData, start);
        }
        const std::size_t limit = std::min(nextCarriageReturn_, nextEndOfData_);
        const void* feed = std::memchr(bytes + start, kLineFeed, limit - start);
        end = feed != nullptr
                  ? static_cast<std::size_t>(static_cast<const unsigned char*>(feed) - bytes)
                  : limit;
    }
    const std::size_t count = end - start;
    LineEnd result = LineEnd::EndOfData;
    unsigned char ending = kEndOfData;
    if (end < size_) {
        ending = bytes[end];
        position_ = end + 1;
        if (ending == kLineFeed) {
            result = LineEnd::LineFeed;
        } else if (ending == kCarriageReturn) {
            result = LineEnd::CarriageReturn;
            // CR LF is one line end, but only after content: an empty line
            // consumes its one byte and nothing more.
            if (count > 0 && position_ < size_ && bytes[position_] == kLineFeed) {
                ++position_;
                result = LineEnd::LineFeed;
            }
        }
    } else {
        position_ = size_;
    }
    if (count == 0) {
        return result;
    }

    line_.assign(data_.get() + start, data_.get() + start + count);
    line_.push_back(static_cast<char>(ending));
    line_.push_back('\0');
    lastLineLength_ = static_cast<std::int32_t>(count);

    if (sectionMarkers_ && lineIsMarker()) {
        scrambled_ = false;
    }
    if (scrambled_) {
        // By content length, not by the NUL-terminated length: a stored 0x00
        // (text 0x01) must not cut the line short and leave bytes scrambled.
        descrambleLine(std::span<char>(line_.data(), count));
    }
    return result;
}

}  // namespace plimbo
