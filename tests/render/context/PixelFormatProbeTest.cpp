/*
 * Tests how the antialiasing mode list is built. antialiasModes takes the driver's sample limit
 * and a callback that says whether a count really renders, and findPixelFormats runs the real
 * probe over EGL. The tests check the list's order and names. They also check that each mode's
 * pixel format makes a context with exactly that sample count, that counts a driver would round
 * are left out, and that the pbuffer route agrees with the automatic one.
 */
#include "render/context/PixelFormatProbe.h"

#include <EGL/egl.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "render/context/GlContext.h"

namespace plimbo {
namespace {

// Runs the real probe on the given route. A failure is recorded without stopping the test, so the
// caller simply gets whatever list came back.
std::vector<AntialiasMode> probe(EglRoute route = EglRoute::Automatic) {
    std::vector<AntialiasMode> modes;
    EXPECT_TRUE(findPixelFormats(modes, route));
    return modes;
}

bool listed(const std::vector<AntialiasMode>& modes, int samples) {
    return std::any_of(modes.begin(), modes.end(),
                       [samples](const AntialiasMode& m) { return m.samples == samples; });
}

std::vector<int> samplesOf(const std::vector<AntialiasMode>& modes) {
    std::vector<int> samples;
    for (const AntialiasMode& mode : modes) {
        samples.push_back(mode.samples);
    }
    return samples;
}

TEST(AntialiasModes, ListsThePlainModeThenTheConfirmedCountsUpToTheDriversLimit) {
    struct Case {
        const char* driver;
        std::int32_t maxSamples;
        std::vector<int> renders;
        std::vector<int> listed;
    };
    // The callback plays the driver: renders holds the counts it confirms. A limit of zero or
    // below still yields the plain mode 1. Confirmed counts above the limit are dropped, and the
    // probe never asks above kMaxProbedSamples even when the limit is huge.
    const Case cases[] = {
        {"no multisampling", 0, {}, {1}},
        {"nonsense limit", -3, {}, {1}},
        {"2, 4 and 8", 8, {2, 4, 8}, {1, 2, 4, 8}},
        {"rounds 2 and 3 up to 4", 4, {4}, {1, 4}},
        {"confirms more than it allows", 4, {2, 4, 8}, {1, 2, 4}},
        {"claims far too much", 1 << 20, {16, 64, 128}, {1, 16, 64}},
    };
    for (const Case& c : cases) {
        int highestAsked = 0;
        const std::vector<AntialiasMode> modes = antialiasModes(c.maxSamples, [&](std::int32_t n) {
            // Tracks the largest count the probe asked about, so the cap on asking can be checked.
            highestAsked = std::max(highestAsked, n);
            return std::find(c.renders.begin(), c.renders.end(), n) != c.renders.end();
        });
        EXPECT_EQ(samplesOf(modes), c.listed) << c.driver;
        EXPECT_LE(highestAsked, kMaxProbedSamples) << c.driver;
        for (const AntialiasMode& mode : modes) {
            EXPECT_NE(mode.pixelFormat, 0) << c.driver;
            // Every name is the sample count followed by the same fixed suffix.
            EXPECT_EQ(mode.name, std::to_string(mode.samples) + "\xE5\x80\x8D") << c.driver;
        }
    }
}

TEST(PixelFormatProbe, ListsThePlainModeFirstThenAscendingCountsWithTheirNames) {
    // Starts from a stale entry, so passing shows the probe replaces the list rather than
    // appending to it.
    std::vector<AntialiasMode> modes = {{8, 99, "stale"}};
    ASSERT_TRUE(findPixelFormats(modes));
    ASSERT_FALSE(modes.empty());
    EXPECT_EQ(modes[0].samples, 1);
    EXPECT_EQ(modes[0].name, "1\xE5\x80\x8D");  // 1倍
    for (std::size_t i = 0; i < modes.size(); ++i) {
        EXPECT_NE(modes[i].pixelFormat, 0) << "0 means no mode chosen";
        EXPECT_EQ(modes[i].name, std::to_string(modes[i].samples) + "\xE5\x80\x8D");
        if (i > 0) {
            EXPECT_LT(modes[i - 1].samples, modes[i].samples);
            EXPECT_NE(modes[i - 1].pixelFormat, modes[i].pixelFormat);
        }
    }
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT) << "the probe must leave nothing current";
}

TEST(PixelFormatProbe, EveryListedModeGetsExactlyItsSampleCount) {
    for (const AntialiasMode& mode : probe()) {
        GlContext context;
        ASSERT_TRUE(context.create(32, 32, mode.pixelFormat)) << mode.name;
        EXPECT_EQ(context.samples(), mode.samples);
        GLint samples = -1;
        glGetIntegerv(GL_SAMPLES, &samples);
        // GL reports 0 samples for a single-sampled surface, so the plain mode expects 0 rather
        // than 1.
        EXPECT_EQ(samples, mode.samples > 1 ? mode.samples : 0) << mode.name;
    }
}

TEST(PixelFormatProbe, LeavesOutCountsTheDriverWouldRound) {
    const std::vector<AntialiasMode> modes = probe();
    GlContext context;
    ASSERT_TRUE(context.create(8, 8, modes.at(0).pixelFormat));
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // Tries every count from 2 to one past GL_MAX_SAMPLES. Any count the probe left out must fail
    // in create, so the list hides nothing that works.
    for (int samples = 2; samples <= maxSamples + 1; ++samples) {
        if (!listed(modes, samples)) {
            GlContext rounded;
            EXPECT_FALSE(rounded.create(8, 8, samples)) << samples << " samples";
        }
    }
    if (renderer.find("llvmpipe") != std::string::npos) {
        // llvmpipe renders 4 samples and silently turns 2 and 3 into 4.
        EXPECT_TRUE(listed(modes, 4));
        EXPECT_FALSE(listed(modes, 2));
        EXPECT_FALSE(listed(modes, 3));
    }
}

TEST(PixelFormatProbe, PbufferRouteFindsTheSameModes) {
    const std::vector<AntialiasMode> automatic = probe();
    const std::vector<AntialiasMode> pbuffer = probe(EglRoute::AlwaysPbuffer);
    // Both routes must give the same counts with the same pixel format numbers, in the same order.
    ASSERT_EQ(automatic.size(), pbuffer.size());
    for (std::size_t i = 0; i < automatic.size(); ++i) {
        EXPECT_EQ(automatic[i].samples, pbuffer[i].samples);
        EXPECT_EQ(automatic[i].pixelFormat, pbuffer[i].pixelFormat);
    }
}

}  // namespace
}  // namespace plimbo
