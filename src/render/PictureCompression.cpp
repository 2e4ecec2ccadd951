#include "render/PictureCompression.h"

namespace plimbo {

namespace {

// The fastest level: a picture is compressed while its frame is drawn, and
// a window's content (flat background, smooth shading) compresses well at
// any level.
constexpr int kLevel = 1;
// Negative: raw deflate, no header and no checksum.
constexpr int kWindowBits = -15;
constexpr int kMemoryLevel = 8;

}  // namespace

PictureDeflater::~PictureDeflater() {
    if (state_ == State::Ready) {
        deflateEnd(&stream_);
    }
}

// Set up on the first picture: the stream's quarter megabyte is spent only by
// a character whose pictures are kept.
bool PictureDeflater::ready() {
    if (state_ == State::Unset) {
        state_ = deflateInit2(&stream_, kLevel, Z_DEFLATED, kWindowBits, kMemoryLevel,
                              Z_DEFAULT_STRATEGY) == Z_OK
                     ? State::Ready
                     : State::Failed;
    }
    return state_ == State::Ready;
}

bool PictureDeflater::compress(std::span<const std::uint8_t> input,
                               std::vector<std::uint8_t>& out) {
    out.clear();
    if (!ready() || deflateReset(&stream_) != Z_OK) {
        return false;
    }
    out.resize(deflateBound(&stream_, static_cast<uLong>(input.size())));
    // zlib's interface takes non-const input it never writes.
    stream_.next_in = const_cast<Bytef*>(input.data());
    stream_.avail_in = static_cast<uInt>(input.size());
    stream_.next_out = out.data();
    stream_.avail_out = static_cast<uInt>(out.size());
    const bool finished = deflate(&stream_, Z_FINISH) == Z_STREAM_END;
    out.resize(finished ? stream_.total_out : 0);
    return finished;
}

PictureInflater::~PictureInflater() {
    if (state_ == State::Ready) {
        inflateEnd(&stream_);
    }
}

bool PictureInflater::ready() {
    if (state_ == State::Unset) {
        state_ = inflateInit2(&stream_, kWindowBits) == Z_OK ? State::Ready : State::Failed;
    }
    return state_ == State::Ready;
}

bool PictureInflater::decompress(std::span<const std::uint8_t> compressed,
                                 std::span<std::uint8_t> out) {
    if (!ready() || inflateReset(&stream_) != Z_OK) {
        return false;
    }
    stream_.next_in = const_cast<Bytef*>(compressed.data());
    stream_.avail_in = static_cast<uInt>(compressed.size());
    stream_.next_out = out.data();
    stream_.avail_out = static_cast<uInt>(out.size());
    return inflate(&stream_, Z_FINISH) == Z_STREAM_END && stream_.avail_out == 0;
}

}  // namespace plimbo
