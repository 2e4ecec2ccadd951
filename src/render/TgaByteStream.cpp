/*
 * Serves bytes either from a memory span, which is one fixed window, or from a file read through a
 * reused chunk buffer that becomes the window. next() takes bytes from the window and calls refill
 * once it runs out. refill reads the chunk that starts at the logical offset, and seeks first only
 * when the file's own position has drifted from it. Skipping and reading therefore share one
 * offset: windowStart_ plus position_.
 */
#include "render/TgaByteStream.h"

#include <sys/types.h>

#include <algorithm>

namespace plimbo {

TgaByteStream::TgaByteStream(std::span<const std::uint8_t> bytes)
    : size_(bytes.size()), window_(bytes) {}

// A chunk of at least one byte keeps refill from asking fread for zero bytes, which it would take
// as the end of the file.
TgaByteStream::TgaByteStream(std::FILE* file, std::uint64_t size, std::size_t chunkBytes)
    : file_(file), size_(size), chunk_(std::max<std::size_t>(chunkBytes, 1)) {}

bool TgaByteStream::read(std::span<std::uint8_t> out) {
    for (std::uint8_t& byte : out) {
        const int value = next();
        if (value < 0) {
            return false;
        }
        byte = static_cast<std::uint8_t>(value);
    }
    return true;
}

void TgaByteStream::skip(std::uint64_t count) {
    const std::uint64_t left = window_.size() - position_;
    if (count <= left) {
        position_ += static_cast<std::size_t>(count);
        return;
    }
    // A skip past the end stops at the end, so later reads fail instead of
    // the offset wrapping around.
    windowStart_ = consumed() + std::min(count, remaining());
    window_ = {};
    position_ = 0;
}

int TgaByteStream::refill() {
    const std::uint64_t offset = consumed();
    if (file_ == nullptr || ended_ || offset >= size_) {
        return -1;
    }
    // Sequential reads leave the file exactly at the logical offset and need no seek; only a skip
    // past the window moves the offset without reading.
    if (offset != fileOffset_) {
        if (fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0) {
            ended_ = true;
            return -1;
        }
        fileOffset_ = offset;
    }
    const std::size_t wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(chunk_.size(), size_ - offset));
    const std::size_t got = std::fread(chunk_.data(), 1, wanted, file_);
    fileOffset_ += got;
    windowStart_ = offset;
    window_ = std::span<const std::uint8_t>(chunk_.data(), got);
    position_ = 0;
    if (got == 0) {
        // The file shrank or failed after its size was taken.
        ended_ = true;
        return -1;
    }
    return window_[position_++];
}

}  // namespace plimbo
