/*
 * Checks the mapping between mesh indices and pick colours. Each of red, green and blue carries
 * one base-64 digit of index + 1, times four, with red the lowest digit.
 */
#include "render/PickColor.h"

#include <gtest/gtest.h>

namespace plimbo {
namespace {

TEST(PickColor, EncodesTheMeshNumberAsBase64DigitsTimesFour) {
    struct Case {
        std::int32_t meshIndex;
        PickColor colour;
    };
    // Index 63 encodes 64 = 1 * 64, hence green 4. Index 4095 encodes 4096 = 64², hence blue 4.
    // The encoded value is index + 1, so black stays free.
    const Case cases[] = {
        {0, {4, 0, 0}},     // the first mesh
        {2, {12, 0, 0}},    // list position 2
        {62, {252, 0, 0}},  // the 63rd
        {63, {0, 4, 0}},    // the 64th
        {4094, {252, 252, 0}}, {4095, {0, 0, 4}}, {kMaxPickableMeshes - 1, {252, 252, 252}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pickColorOf(c.meshIndex), c.colour) << "mesh " << c.meshIndex;
        EXPECT_EQ(meshIndexOfPickColor(c.colour.red, c.colour.green, c.colour.blue), c.meshIndex);
    }
}

TEST(PickColor, EveryPickableMeshDecodesToItself) {
    // Stepping by 7 samples the range; the table above covers the last index.
    for (std::int32_t k = 0; k < kMaxPickableMeshes; k += 7) {
        const PickColor colour = pickColorOf(k);
        ASSERT_EQ(meshIndexOfPickColor(colour.red, colour.green, colour.blue), k);
    }
}

TEST(PickColor, TheBackgroundAndDimmedColoursDecodeToNoMesh) {
    EXPECT_EQ(meshIndexOfPickColor(0, 0, 0), -1);
    // Values between the steps of 4 belong to the step below.
    EXPECT_EQ(meshIndexOfPickColor(3, 0, 0), -1);
    EXPECT_EQ(meshIndexOfPickColor(7, 0, 0), 0);
}

}  // namespace
}  // namespace plimbo
