#include "sound/Descramble.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace plimbo {
namespace {

TEST(Descramble, KeyInterleavesTheSeedWithOffsetPositions) {
    EXPECT_EQ(scrambleKey(), "K0E1S2T3R4A5L6");
}

TEST(Descramble, XorsWithKeyPlusCounterOverBothPeriods) {
    // Zeros come out as the keystream itself: key byte i % 14 plus i % 16.
    std::vector<std::uint8_t> bytes(14 * 16 + 3, 0);
    descramble(bytes.data(), bytes.size());
    const std::string key = scrambleKey();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        ASSERT_EQ(bytes[i], static_cast<std::uint8_t>(key[i % 14] + i % 16)) << "byte " << i;
    }
    // The first bytes, spelled out: 'K' + 0, '0' + 1, 'E' + 2.
    EXPECT_EQ(bytes[0], 0x4B);
    EXPECT_EQ(bytes[1], 0x31);
    EXPECT_EQ(bytes[2], 0x47);
    // Key byte 'L' (0x4C) + counter 13, and the wrap of the key at byte 14.
    EXPECT_EQ(bytes[12], 0x4C + 12);
    EXPECT_EQ(bytes[14], 0x4B + 14);
}

TEST(Descramble, IsItsOwnInverse) {
    std::vector<std::uint8_t> original(1000);
    std::iota(original.begin(), original.end(), 0);
    std::vector<std::uint8_t> bytes = original;
    descramble(bytes.data(), bytes.size());
    EXPECT_NE(bytes, original);
    descramble(bytes.data(), bytes.size());
    EXPECT_EQ(bytes, original);
    descramble(nullptr, 0);  // empty input is fine
}

}  // namespace
}  // namespace plimbo
