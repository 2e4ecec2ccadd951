// The kept pictures of a playing character: a picture is kept when its
// frame is drawn the second time (the idle loop's the first time), comes back byte for byte under
// the inputs it was drawn with and never under others, and past the budget the picture used longest
// ago goes first unless a loop too long for the budget still uses it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "render/FrameCache.h"
#include "render/FrameServices.h"
#include "render/SceneState.h"

namespace plimbo {
namespace {

// Bytes that do not compress, so that each picture costs about its size.
std::vector<std::uint8_t> noise(std::size_t size, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes(size);
    for (std::uint8_t& byte : bytes) {
        byte = static_cast<std::uint8_t>(random());
    }
    return bytes;
}

class FrameCacheTest : public ::testing::Test {
  protected:
    void SetUp() override {
        scene.model.addMesh(std::make_unique<MESH>("body"));
        scene.gl.width = 4;
        scene.gl.height = 4;
        scene.gl.generation = 1;
    }
    // Stores `bytes` as frame f as a frame drawn twice.
    void keep(FrameCache& cache, std::int32_t f, const std::vector<std::uint8_t>& bytes) {
        cache.store(scene, services, f, bytes);
        cache.store(scene, services, f, bytes);
    }
    bool fetched(FrameCache& cache, std::int32_t f, const std::vector<std::uint8_t>& expected) {
        std::vector<std::uint8_t> out(expected.size(), 0);
        return cache.fetch(scene, services, f, out) && out == expected;
    }

    SceneState scene;
    MouseState mouse;
    ViewerSettings settings;
    FrameServices services{mouse, settings};
};

TEST_F(FrameCacheTest, APictureComesBackOnlyUnderItsOwnInputs) {
    FrameCache cache;
    const auto first = noise(4 * 4 * 4, 1);
    const auto second = noise(4 * 4 * 4, 2);
    cache.store(scene, services, 10, first);
    EXPECT_EQ(cache.frames(), 0u) << "the first picture after a change only adopts the inputs";
    EXPECT_TRUE(cache.showing(scene, services, 10));
    cache.store(scene, services, 10, first);
    EXPECT_EQ(cache.frames(), 1u) << "drawn the second time: kept";
    cache.store(scene, services, 11, second);
    EXPECT_EQ(cache.frames(), 1u) << "drawn once: it may never come again";
    cache.store(scene, services, 11, second);
    EXPECT_EQ(cache.frames(), 2u);
    cache.store(scene, services, 12, second, true);
    EXPECT_EQ(cache.frames(), 3u) << "the idle loop comes round by design: kept at once";
    EXPECT_TRUE(cache.showing(scene, services, 12));
    EXPECT_FALSE(cache.showing(scene, services, 11));

    EXPECT_TRUE(fetched(cache, 10, first));
    EXPECT_TRUE(cache.showing(scene, services, 10));
    EXPECT_TRUE(fetched(cache, 11, second));
    EXPECT_FALSE(fetched(cache, 13, second)) << "never drawn";
    std::vector<std::uint8_t> wrongSize(32);
    EXPECT_FALSE(cache.fetch(scene, services, 10, wrongSize));
    cache.forgetShown();
    EXPECT_FALSE(cache.showing(scene, services, 11));

    // A turned character: nothing kept applies, and storing starts over.
    scene.rotY = 15.0f;
    EXPECT_FALSE(fetched(cache, 10, first));
    EXPECT_FALSE(cache.showing(scene, services, 10));
    cache.store(scene, services, 10, second);
    EXPECT_EQ(cache.frames(), 0u);
    EXPECT_EQ(cache.bytes(), 0u);
    cache.store(scene, services, 10, second);
    EXPECT_TRUE(fetched(cache, 10, second));

    // An equipment change hides a mesh: the same.
    scene.model.meshes[0]->shown = !scene.model.meshes[0]->shown;
    EXPECT_FALSE(fetched(cache, 10, second));
    cache.clear();
    EXPECT_EQ(cache.frames(), 0u);
}

TEST_F(FrameCacheTest, AFrameWithTransparentMarginsComesBackWhole) {
    // 8 x 6 pixels: transparent but for a 3 x 2 patch and one lone pixel.
    scene.gl.width = 8;
    scene.gl.height = 6;
    std::vector<std::uint8_t> frame(8 * 6 * 4, 0);
    auto pixel = [&](std::size_t x, std::size_t y) { return frame.begin() + (y * 8 + x) * 4; };
    for (std::size_t y = 2; y < 4; ++y) {
        for (std::size_t x = 3; x < 6; ++x) {
            std::fill_n(pixel(x, y), 4, static_cast<std::uint8_t>(10 * x + y));
        }
    }
    *(pixel(7, 5) + 3) = 1;  // alpha only, in the last corner
    FrameCache cache;
    keep(cache, 5, frame);
    std::vector<std::uint8_t> empty(frame.size(), 0);
    keep(cache, 6, empty);
    // The buffer holds the frame before: margins must come back cleared.
    std::vector<std::uint8_t> out(frame.size(), 0xEE);
    ASSERT_TRUE(cache.fetch(scene, services, 5, out));
    EXPECT_EQ(out, frame);
    ASSERT_TRUE(cache.fetch(scene, services, 6, out));
    EXPECT_EQ(out, empty);
}

TEST_F(FrameCacheTest, PastTheBudgetThePictureUsedLongestAgoGoes) {
    scene.gl.width = 25;
    scene.gl.height = 10;
    const std::size_t size = 25 * 10 * 4;
    // Room for two incompressible pictures, not three.
    FrameCache cache(2 * size + 200);
    const auto a = noise(size, 1);
    const auto b = noise(size, 2);
    const auto c = noise(size, 3);
    keep(cache, 1, a);
    keep(cache, 2, b);
    ASSERT_EQ(cache.frames(), 2u);
    ASSERT_TRUE(fetched(cache, 1, a));  // 2 is now the one used longest ago
    for (int use = 0; use < 4; ++use) {
        ASSERT_TRUE(fetched(cache, 1, a));  // ... and long ago
    }
    keep(cache, 3, c);
    EXPECT_EQ(cache.frames(), 2u);
    EXPECT_LE(cache.bytes(), 2 * size + 200);
    EXPECT_TRUE(fetched(cache, 1, a));
    EXPECT_FALSE(fetched(cache, 2, b));
    EXPECT_TRUE(fetched(cache, 3, c));

    // A loop of three pictures where two fit: dropping the one used longest
    // ago for each newcomer would never show one from the cache; keeping
    // the two shows them every round.
    const std::vector<std::vector<std::uint8_t>> loop = {noise(size, 4), noise(size, 5),
                                                         noise(size, 6)};
    FrameCache looping(2 * size + 200);
    int shown = 0;
    for (int round = 0; round < 5; ++round) {
        for (std::int32_t f = 0; f < 3; ++f) {
            if (fetched(looping, f, loop[static_cast<std::size_t>(f)])) {
                ++shown;
            } else {
                keep(looping, f, loop[static_cast<std::size_t>(f)]);
            }
        }
    }
    EXPECT_EQ(shown, 2 * 4) << "two pictures shown in each round after the first";

    FrameCache tiny(size / 2);
    keep(tiny, 1, a);
    EXPECT_EQ(tiny.frames(), 0u) << "a picture larger than the whole budget is not kept";
    EXPECT_EQ(tiny.bytes(), 0u);
}

}  // namespace
}  // namespace plimbo
