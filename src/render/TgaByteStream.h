// Sequential bytes of one TGA image, from memory or from an open file, with
// the number of bytes left known up front so the reader can refuse a header
// that promises more pixels than the data can hold before allocating them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

namespace plimbo {

class TgaByteStream {
  public:
    // Reads `bytes`, which must outlive the stream.
    explicit TgaByteStream(std::span<const std::uint8_t> bytes);
    // Reads `file` (not owned, positioned at its start) of `size` bytes, in
    // chunks of `chunkBytes` (at least 1).
    TgaByteStream(std::FILE* file, std::uint64_t size, std::size_t chunkBytes = kDefaultChunkBytes);

    TgaByteStream(const TgaByteStream&) = delete;
    TgaByteStream& operator=(const TgaByteStream&) = delete;

    // The next byte (0..255), or -1 once the data has ended or cannot be read.
    int next() {
        if (position_ < window_.size()) {
            return window_[position_++];
        }
        return refill();
    }
    // Fills `out` completely and returns true, or returns false at the end.
    bool read(std::span<std::uint8_t> out);
    // Moves on by `count` bytes; moving past the end makes later reads fail.
    void skip(std::uint64_t count);
    // Bytes between the current position and the end of the data.
    std::uint64_t remaining() const { return consumed() < size_ ? size_ - consumed() : 0; }

    static constexpr std::size_t kDefaultChunkBytes = 64 * 1024;

  private:
    int refill();
    std::uint64_t consumed() const { return windowStart_ + position_; }

    std::FILE* file_ = nullptr;
    std::uint64_t size_ = 0;
    std::vector<std::uint8_t> chunk_;
    std::span<const std::uint8_t> window_;
    std::uint64_t windowStart_ = 0;  // offset of window_[0] in the data
    std::size_t position_ = 0;       // inside window_
    std::uint64_t fileOffset_ = 0;   // where the file's own position is
    bool ended_ = false;             // the file gave no more bytes
};

}  // namespace plimbo
