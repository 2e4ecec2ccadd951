// A picture of the whole X screen as the user sees it (compositor included),
// taken with ImageMagick's `import` and read from its PPM output.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plimbo::e2e {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    bool operator==(const Rgb&) const = default;
};

class Screenshot {
  public:
    // Reads binary PPM (P6, 8 bits); nothing for anything else.
    static std::optional<Screenshot> fromPpm(const std::string& bytes);

    int width() const { return width_; }
    int height() const { return height_; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    // Black outside the picture.
    Rgb at(int x, int y) const;

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> rgb_;
};

// Largest difference of one channel.
int channelDistance(Rgb a, Rgb b);

}  // namespace plimbo::e2e
