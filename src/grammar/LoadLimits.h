// Bounds on what one data-file load may build beyond what its own bytes
// describe: a few numbers in a corrupt or hostile file (a huge frame range,
// texture size or joint count) would otherwise ask for gigabytes. Real
// characters stay far below every one of them.
#pragma once

#include <cstdint>

namespace plimbo {

struct LoadLimits {
    // "time:" frames are clamped to +/- this (one hour at 30 frames per
    // second); every baked curve table has one entry per frame.
    std::int32_t maxTimelineFrame = 108'000;
    // Curve table entries a load may add by baking (8 bytes each); curves
    // beyond it stay unbaked and are evaluated from their keys.
    std::int64_t bakedEntryBudget = std::int64_t{8} << 20;
    // Pixels of all "texture-data" sections of a load (4 bytes each); each
    // texture is also bounded by TEXTURE::allocatePixels.
    std::int64_t pixelBudget = std::int64_t{32} << 20;
    // Skin weights a load may store, on vertices and the copies on normals
    // (16 bytes each).
    std::int64_t skinWeightBudget = std::int64_t{32} << 20;
    // Columns of one skin-cluster "joint" line.
    std::int32_t maxSkinClusterJoints = 1024;
    // Largest side "windowsize:" may ask for, in pixels.
    std::int32_t maxWindowSide = 16384;
};

}  // namespace plimbo
