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

namespace plimbo {
namespace {

constexpr unsigned char kLineFeed = 0x0A;
constexpr unsigned char kCarriageReturn = 0x0D;
// A stored 0xFF reads as the end of the data, like the real end.
constexpr unsigned char kEndOfData = 0xFF;

constexpr bool endsLine(unsigned char c) {
    constexpr unsigned kEnds = (1u << kLineFeed) | (1u << kCarriageReturn);
    return c <= kCarriageReturn ? ((kEnds >> c) & 1) != 0 : c == kEndOfData;
}

std::unique_ptr<char[]> allocateBuffer(std::size_t size) {
    try {
        // One byte at least, so that an empty file still "holds" data.
        return std::make_unique_for_overwrite<char[]>(std::max<std::size_t>(size, 1));
    } catch (const std::bad_alloc&) {
        throw MYERRORCODE::OutOfMemory;
    }
}

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }

  private:
    int fd_;
};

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
    lineTotal_ = static_cast<std::int32_t>(std::count(data_.get(), data_.get() + size_, '\n'));
    line_.clear();
    lastLineLength_ = 0;
    lineStart_ = 0;
    cursor_ = TokenCursor();
    path_ = std::move(path);
}

void DataFileReader::releaseData() {
    data_.reset();
    size_ = 0;
    position_ = 0;
    lineStart_ = 0;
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
    std::size_t end = start;
    while (end < size_ && !endsLine(bytes[end])) {
        ++end;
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

    line_.resize(count + 2);
    std::memcpy(line_.data(), bytes + start, count);
    line_[count] = static_cast<char>(ending);
    line_[count + 1] = '\0';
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
