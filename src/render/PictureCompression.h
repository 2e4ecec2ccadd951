// Raw deflate streams for the kept pictures: made on first use and reset for
// each picture, since setting one up costs more than compressing a small frame,
// and without the zlib wrapper's checksum, which would only guard memory
// the program wrote itself.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <span>
#include <vector>

namespace plimbo {

class PictureDeflater {
  public:
    PictureDeflater() = default;
    ~PictureDeflater();
    PictureDeflater(const PictureDeflater&) = delete;
    PictureDeflater& operator=(const PictureDeflater&) = delete;

    // Appends `input`, compressed, to an emptied `out`; false when zlib fails.
    bool compress(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& out);

  private:
    enum class State { Unset, Ready, Failed };
    bool ready();

    z_stream stream_{};
    State state_ = State::Unset;
};

class PictureInflater {
  public:
    PictureInflater() = default;
    ~PictureInflater();
    PictureInflater(const PictureInflater&) = delete;
    PictureInflater& operator=(const PictureInflater&) = delete;

    // Fills `out` exactly from `compressed`; false when the data is broken
    // or does not fill it to the byte.
    bool decompress(std::span<const std::uint8_t> compressed, std::span<std::uint8_t> out);

  private:
    enum class State { Unset, Ready, Failed };
    bool ready();

    z_stream stream_{};
    State state_ = State::Unset;
};

}  // namespace plimbo
