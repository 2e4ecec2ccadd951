#include "data/DataFileReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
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

// What one pass over a newly read file finds: the number of 0x0A bytes, and
// where the first CR and the first 0xFF are (the size when there is none).
struct ByteScan {
    std::int32_t lineFeeds = 0;
    std::size_t firstCarriageReturn = 0;
    std::size_t firstEndOfData = 0;
};

// Sixteen bytes as one vector of the compiler's vector extension: SSE2 on
// x86-64, which every such processor has, and NEON or plain words elsewhere.
using ByteVector = unsigned char __attribute__((vector_size(16)));
// Lanes of a compare: all bits set where it holds, 0 elsewhere.
using LaneMask = signed char __attribute__((vector_size(16)));

bool anyLane(LaneMask mask) {
    std::uint64_t halves[2];
    std::memcpy(halves, &mask, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

// One pass instead of one for the line feeds and one memchr each for the two
// rare bytes, sixteen bytes at a time: each lane counts its line feeds (a
// compare gives -1) for up to 255 vectors before the lanes are added up. A
// block in which a CR or 0xFF of a kind not found yet shows up is searched
// again byte by byte for where it is.
ByteScan scanBytes(const char* bytes, std::size_t size) {
    ByteScan scan{0, size, size};
    const auto findRare = [&](std::size_t from, std::size_t to) {
        for (std::size_t j = from; j < to; ++j) {
            const auto byte = static_cast<unsigned char>(bytes[j]);
            if (byte == kCarriageReturn && scan.firstCarriageReturn == size) {
                scan.firstCarriageReturn = j;
            } else if (byte == kEndOfData && scan.firstEndOfData == size) {
                scan.firstEndOfData = j;
            }
        }
    };
    constexpr std::size_t kVector = sizeof(ByteVector);
    std::int64_t count = 0;
    std::size_t i = 0;
    while (i + kVector <= size) {
        // Unsigned, so that a lane counting past 127 wraps as it should.
        ByteVector lanes = {};
        LaneMask carriageReturns = {};
        LaneMask endsOfData = {};
        const std::size_t blockStart = i;
        const std::size_t stop = std::min(size - (kVector - 1), i + kVector * 255);
        for (; i < stop; i += kVector) {
            ByteVector chunk;
            std::memcpy(&chunk, bytes + i, kVector);
            lanes -= std::bit_cast<ByteVector>(chunk == kLineFeed);
            carriageReturns |= chunk == kCarriageReturn;
            endsOfData |= chunk == kEndOfData;
        }
        for (std::size_t lane = 0; lane < kVector; ++lane) {
            count += lanes[lane];
        }
        // Only for a kind not found yet: a file with CR LF line ends has CRs
        // in every block.
        if ((scan.firstCarriageReturn == size && anyLane(carriageReturns)) ||
            (scan.firstEndOfData == size && anyLane(endsOfData))) {
            findRare(blockStart, i);
        }
    }
    findRare(i, size);
    for (; i < size; ++i) {
        count += bytes[i] == '\n';
    }
    scan.lineFeeds = static_cast<std::int32_t>(count);
    return scan;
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
    const ByteScan scan = scanBytes(data_.get(), size_);
    lineTotal_ = scan.lineFeeds;
    lineSize_ = 0;
    lastLineLength_ = 0;
    lineStart_ = 0;
    nextCarriageReturn_ = scan.firstCarriageReturn;
    nextEndOfData_ = scan.firstEndOfData;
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
    lineSize_ = 0;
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

    if (line_.size() < count + 2) {
        line_.resize(std::max(count + 2, 2 * line_.size()));
    }
    const std::span<const char> stored(data_.get() + start, count);
    if (sectionMarkers_ && std::string_view(stored.data(), count).starts_with(kMarker)) {
        scrambled_ = false;
    }
    if (scrambled_) {
        // By content length, not by the NUL-terminated length: a stored 0x00
        // (text 0x01) must not cut the line short and leave bytes scrambled.
        descrambleLine(stored, line_.data());
    } else {
        std::memcpy(line_.data(), stored.data(), count);
    }
    line_[count] = static_cast<char>(ending);
    line_[count + 1] = '\0';
    lineSize_ = count + 2;
    lastLineLength_ = static_cast<std::int32_t>(count);
    return result;
}

}  // namespace plimbo
