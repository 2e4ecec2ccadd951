// Builds TGA files in memory for the tests, field by field, so each fixture
// says what it is and no binary files are kept in the tree.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <vector>

namespace plimbo::test {

struct TgaBuilder {
    std::uint8_t idLength = 0;
    std::uint8_t colorMapType = 0;
    std::uint8_t imageType = 2;
    std::uint16_t firstIndex = 0;
    std::uint16_t mapLength = 0;
    std::uint8_t entryBits = 0;
    std::uint16_t width = 1;
    std::uint16_t height = 1;
    std::uint8_t depth = 24;
    std::uint8_t descriptor = 0;
    std::vector<std::uint8_t> body;  // ID field, colour map and pixel data as they follow

    // Appends `value` as `bytes` little-endian bytes.
    TgaBuilder& value(std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            body.push_back(i < 4 ? static_cast<std::uint8_t>(value >> (8 * i)) : 0);
        }
        return *this;
    }
    // Appends pixels of depth / 8 bytes each (at least 1).
    TgaBuilder& pixels(std::initializer_list<std::uint32_t> values) {
        for (const std::uint32_t v : values) {
            value(v, depth < 8 ? 1 : (depth + 7) / 8);
        }
        return *this;
    }
    // A run-length packet repeating `pixel` `count` times (1..128).
    TgaBuilder& run(int count, std::uint32_t pixel) {
        body.push_back(static_cast<std::uint8_t>(0x80 | (count - 1)));
        return pixels({pixel});
    }
    // A raw packet of the given pixels (1..128 of them).
    TgaBuilder& raw(std::initializer_list<std::uint32_t> values) {
        body.push_back(static_cast<std::uint8_t>(values.size() - 1));
        return pixels(values);
    }

    std::vector<std::uint8_t> bytes() const {
        const std::uint8_t header[] = {
            idLength,
            colorMapType,
            imageType,
            static_cast<std::uint8_t>(firstIndex),
            static_cast<std::uint8_t>(firstIndex >> 8),
            static_cast<std::uint8_t>(mapLength),
            static_cast<std::uint8_t>(mapLength >> 8),
            entryBits,
            0,
            0,
            0,
            0,
            static_cast<std::uint8_t>(width),
            static_cast<std::uint8_t>(width >> 8),
            static_cast<std::uint8_t>(height),
            static_cast<std::uint8_t>(height >> 8),
            depth,
            descriptor,
        };
        std::vector<std::uint8_t> out(sizeof header + body.size());
        std::copy(std::begin(header), std::end(header), out.begin());
        std::copy(body.begin(), body.end(), out.begin() + sizeof header);
        return out;
    }
};

}  // namespace plimbo::test
