// The kept pictures of a playing character: a picture comes back byte for
// byte under the inputs it was drawn with and never under others, the
// first picture after a change only adopts the new inputs, and past the
// budget the picture used longest ago goes first.

#include <gtest/gtest.h>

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
    // Stores `bytes` as frame f, adopting the inputs first when they are new.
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
    const auto first = noise(64, 1);
    const auto second = noise(64, 2);
    cache.store(scene, services, 10, first);
    EXPECT_EQ(cache.frames(), 0u) << "the first picture after a change only adopts the inputs";
    EXPECT_TRUE(cache.showing(scene, services, 10));
    cache.store(scene, services, 10, first);
    cache.store(scene, services, 11, second);
    EXPECT_EQ(cache.frames(), 2u);
    EXPECT_TRUE(cache.showing(scene, services, 11));
    EXPECT_FALSE(cache.showing(scene, services, 10));

    EXPECT_TRUE(fetched(cache, 10, first));
    EXPECT_TRUE(cache.showing(scene, services, 10));
    EXPECT_TRUE(fetched(cache, 11, second));
    EXPECT_FALSE(fetched(cache, 12, second)) << "never drawn";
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

TEST_F(FrameCacheTest, PastTheBudgetThePictureUsedLongestAgoGoes) {
    const std::size_t size = 1000;
    // Room for two incompressible pictures, not three.
    FrameCache cache(2 * size + 200);
    const auto a = noise(size, 1);
    const auto b = noise(size, 2);
    const auto c = noise(size, 3);
    keep(cache, 1, a);
    keep(cache, 2, b);
    ASSERT_EQ(cache.frames(), 2u);
    ASSERT_TRUE(fetched(cache, 1, a));  // 2 is now the one used longest ago
    keep(cache, 3, c);
    EXPECT_EQ(cache.frames(), 2u);
    EXPECT_LE(cache.bytes(), 2 * size + 200);
    EXPECT_TRUE(fetched(cache, 1, a));
    EXPECT_FALSE(fetched(cache, 2, b));
    EXPECT_TRUE(fetched(cache, 3, c));

    FrameCache tiny(size / 2);
    keep(tiny, 1, a);
    EXPECT_EQ(tiny.frames(), 0u) << "a picture larger than the whole budget is not kept";
    EXPECT_EQ(tiny.bytes(), 0u);
}

}  // namespace
}  // namespace plimbo
