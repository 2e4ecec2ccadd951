/*
 * Tests the off-screen OpenGL context: mode discovery without a display, the state
 * initContextState sets, how frames and single pixels read back, refusal of bad arguments, and
 * that repeated create and release cycles keep no memory or descriptors. The mode list from
 * findPixelFormats is gathered once per process and looked up by sample count, with a zero pixel
 * format meaning no such mode. The parameterised suite runs each drawing check in the 1- and
 * 4-sample modes and skips a mode the driver does not offer. Drawing uses fixed-function calls
 * through beginFrame and drawQuad, and frames come back bottom row first.
 */
#include "render/context/GlContext.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "GlTestSupport.h"
#include "render/context/PixelFormatProbe.h"

namespace plimbo {
namespace {

using test::beginFrame;
using test::drawQuad;
using test::Frame;

const std::vector<AntialiasMode>& offeredModes() {
    // Built once on first use and shared by every test; an empty list means no mode was found.
    static const std::vector<AntialiasMode> modes = [] {
        std::vector<AntialiasMode> found;
        findPixelFormats(found);
        return found;
    }();
    return modes;
}

std::int32_t pixelFormatFor(int samples) {
    for (const AntialiasMode& mode : offeredModes()) {
        if (mode.samples == samples) {
            return mode.pixelFormat;
        }
    }
    // 0 is what callers treat as no such mode, and create refuses it.
    return 0;
}

// The largest listed mode: the one whose resources weigh most.
std::int32_t richestPixelFormat() {
    return offeredModes().empty() ? 0 : offeredModes().back().pixelFormat;
}

int partiallyCovered(const Frame& frame) {
    int count = 0;
    for (std::int32_t row = 0; row < frame.height(); ++row) {
        for (std::int32_t x = 0; x < frame.width(); ++x) {
            const int alpha = frame.at(x, row).a;
            // Only strictly partial alpha counts, so pixels fully inside or fully outside a shape
            // are left out.
            count += alpha > 0 && alpha < 255 ? 1 : 0;
        }
    }
    return count;
}

TEST(GlContextEnvironment, TestsRunWithoutAnyDisplay) {
    // The off-screen context asks no window system: with both display
    // variables naming servers that do not exist, the modes are still found
    // and a context is still made. A fresh process, so that no display opened
    // earlier in this one is reused.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Exit codes 1 and 2 tell which step failed; std::_Exit ends the child at once without
    // destructors or exit handlers, so only the printed word and the code reach the check.
    EXPECT_EXIT(
        {
            ::setenv("DISPLAY", ":4242", 1);
            ::setenv("WAYLAND_DISPLAY", "plimbo-no-such-wayland", 1);
            std::vector<AntialiasMode> modes;
            if (!findPixelFormats(modes) || modes.empty()) {
                std::fprintf(stderr, "no modes\n");
                std::_Exit(1);
            }
            GlContext context;
            if (!context.create(16, 16, modes.front().pixelFormat)) {
                std::fprintf(stderr, "no context\n");
                std::_Exit(2);
            }
            std::fprintf(stderr, "made\n");
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "made");
}

// The drawing the renderer does, in the 1-sample and the 4-sample mode.
class GlContextMode : public ::testing::TestWithParam<int> {
  protected:
    // 240 x 320 gives the aspect 0.75 checked below.
    static constexpr std::int32_t kWidth = 240;
    static constexpr std::int32_t kHeight = 320;

    void SetUp() override {
        const std::int32_t pixelFormat = pixelFormatFor(GetParam());
        // Skips rather than fails, since a driver need not offer every sample count.
        if (pixelFormat == 0) {
            GTEST_SKIP() << "the driver offers no " << GetParam() << "-sample mode";
        }
        ASSERT_TRUE(context.create(kWidth, kHeight, pixelFormat));
        context.initContextState();
        beginFrame();
    }

    GlContext context;
};

TEST_P(GlContextMode, SetsTheOnceOnlyStateOnACompatibilityContext) {
    EXPECT_EQ(context.samples(), GetParam());
    EXPECT_DOUBLE_EQ(context.aspect(), 0.75);
    std::array<GLint, 4> viewport{};
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    EXPECT_EQ(viewport, (std::array<GLint, 4>{0, 0, kWidth, kHeight}));
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 1);
    GLint profile = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    // The compatibility profile is what allows the immediate-mode calls, such as glBegin and
    // glColor, that these tests draw with.
    EXPECT_NE(profile & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT, 0);
}

TEST_P(GlContextMode, ClearedFrameIsFullyTransparent) {
    const Frame frame = test::readFrame(context);
    ASSERT_FALSE(frame.bytes().empty());
    // Every byte zero: the cleared frame is transparent black, alpha included.
    EXPECT_TRUE(std::all_of(frame.bytes().begin(), frame.bytes().end(),
                            [](std::uint8_t v) { return v == 0; }));
}

TEST_P(GlContextMode, HalfAlphaOverTheBackgroundStoresPremultipliedColour) {
    glColor4f(0.8f, 0.4f, 1.0f, 0.5f);
    drawQuad(-1, -1, 1, 1);
    const Frame frame = test::readFrame(context);
    ASSERT_FALSE(frame.bytes().empty());
    // Corners and centre, so the quad covers the whole frame; the tolerance of 1 allows for
    // rounding, as 1.0 x 0.5 x 255 = 127.5.
    for (const auto& [x, row] :
         {std::pair{0, 0}, {kWidth / 2, kHeight / 2}, {kWidth - 1, kHeight - 1}}) {
        const test::Bgra pixel = frame.at(x, row);
        EXPECT_NEAR(pixel.r, 102, 1) << x << "," << row;  // 0.8 x 0.5
        EXPECT_NEAR(pixel.g, 51, 1);                      // 0.4 x 0.5
        EXPECT_NEAR(pixel.b, 128, 1);                     // 1.0 x 0.5
        EXPECT_NEAR(pixel.a, 64, 1);                      // 0.5 x 0.5
    }
}

TEST_P(GlContextMode, OpaqueTriangleHasPartialEdgesOnlyWhenMultisampled) {
    glColor4f(1, 1, 1, 1);
    glBegin(GL_TRIANGLES);
    glVertex2f(-0.7f, -0.6f);
    glVertex2f(0.8f, -0.45f);
    glVertex2f(0.1f, 0.9f);
    glEnd();
    const Frame frame = test::readFrame(context);
    ASSERT_FALSE(frame.bytes().empty());
    const test::Bgra inside = frame.at(kWidth / 2, kHeight / 2);
    EXPECT_EQ(inside.a, 255);
    EXPECT_EQ(inside.r, 255);
    // One sample gives each pixel full or no coverage, so no partial alpha; with 4 samples the
    // slanted edges give many.
    const int partial = partiallyCovered(frame);
    if (GetParam() == 1) {
        EXPECT_EQ(partial, 0);
    } else {
        EXPECT_GT(partial, 100);
        // Coverage scales colour and alpha alike: the edge is premultiplied.
        for (std::int32_t row = 0; row < kHeight; ++row) {
            for (std::int32_t x = 0; x < kWidth; ++x) {
                const test::Bgra pixel = frame.at(x, row);
                // With white drawn, red tracks alpha within rounding on every pixel.
                ASSERT_NEAR(pixel.r, pixel.a, 1) << x << "," << row;
            }
        }
    }
}

TEST_P(GlContextMode, RowsComeBottomUpSoTheUpperHalfIsLast) {
    glColor4f(1, 0, 0, 1);
    // Covers only the upper half in normalised coordinates; with rows bottom-up, rows 0 to 159
    // stay empty and 160 to 319 are red.
    drawQuad(-1, 0, 1, 1);
    const Frame frame = test::readFrame(context);
    ASSERT_FALSE(frame.bytes().empty());
    for (std::int32_t row : {0, kHeight / 2 - 1}) {
        EXPECT_EQ(frame.at(kWidth / 2, row).a, 0) << row;
    }
    for (std::int32_t row : {kHeight / 2, kHeight - 1}) {
        const test::Bgra pixel = frame.at(kWidth / 2, row);
        EXPECT_EQ(pixel.r, 255) << row;
        EXPECT_EQ(pixel.b, 0) << "bytes are blue, green, red, alpha";
        EXPECT_EQ(pixel.a, 255);
    }
}

TEST_P(GlContextMode, ReadPixelGivesExactPickColoursAndZeroOutsideTheFrame) {
    struct Quadrant {
        float left, bottom;
        std::array<std::uint8_t, 4> rgba;
        std::int32_t x, row;
    };
    // Each quadrant gets its own colour and a probe point inside it, one of them the frame's last
    // pixel; readPixel must return the drawn RGBA bytes exactly.
    const Quadrant quadrants[] = {
        {-1, -1, {4, 0, 0, 255}, 10, 10},
        {0, -1, {0, 4, 0, 255}, kWidth - 10, 10},
        {-1, 0, {0, 0, 8, 255}, 10, kHeight - 10},
        {0, 0, {252, 248, 244, 255}, kWidth - 1, kHeight - 1},
    };
    for (const Quadrant& q : quadrants) {
        glColor4ub(q.rgba[0], q.rgba[1], q.rgba[2], q.rgba[3]);
        drawQuad(q.left, q.bottom, q.left + 1, q.bottom + 1);
    }
    for (const Quadrant& q : quadrants) {
        EXPECT_EQ(context.readPixel(q.x, q.row), q.rgba) << q.x << "," << q.row;
    }
    const std::array<std::uint8_t, 4> none{};
    // One step past each edge: readPixel returns all zeros instead of reading outside the frame.
    for (const auto& [x, row] : {std::pair{-1, 0}, {0, -1}, {kWidth, 0}, {0, kHeight}}) {
        EXPECT_EQ(context.readPixel(x, row), none) << x << "," << row;
    }
    // Reading a pixel leaves the frame drawable: later drawing still lands.
    glColor4ub(1, 2, 3, 255);
    drawQuad(-1, -1, 1, 1, -0.5f);
    // After readPixel the frame must still be the one drawn to, so the centre shows the colour
    // drawn last.
    EXPECT_EQ(context.readPixel(kWidth / 2, kHeight / 2),
              (std::array<std::uint8_t, 4>{1, 2, 3, 255}));
}

TEST_P(GlContextMode, DepthTestKeepsTheNearerSurface) {
    glColor4f(1, 0, 0, 1);
    // Depth -0.5 is nearer than 0.5, so the later green quad fails the depth test everywhere, and
    // -0.9 is nearer still on the left half.
    drawQuad(-1, -1, 1, 1, -0.5f);
    glColor4f(0, 1, 0, 1);
    drawQuad(-1, -1, 1, 1, 0.5f);  // behind: hidden
    glColor4f(0, 0, 1, 1);
    drawQuad(-1, -1, 0, 1, -0.9f);  // in front on the left half
    // Three quarters across lies in the right half, where red stays; a quarter across lies under
    // the blue quad.
    EXPECT_EQ(context.readPixel(kWidth * 3 / 4, kHeight / 2),
              (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(context.readPixel(kWidth / 4, kHeight / 2),
              (std::array<std::uint8_t, 4>{0, 0, 255, 255}));
}

TEST_P(GlContextMode, PerspectiveProjectionWithLightingRenders) {
    // A triangle facing +z, seen through the default perspective and lit
    // by a directional light from the viewer or from behind.
    auto drawLit = [this](float lightZ) {
        beginFrame();
        glMatrixMode(GL_PROJECTION);
        // A 54-degree field with near plane 100 and far plane 600; translating by -200 puts the
        // triangle at distance 200, inside that range.
        gluPerspective(54, context.aspect(), 100, 600);
        glTranslatef(0, 0, -200);
        glMatrixMode(GL_MODELVIEW);
        // w = 0 makes the light directional, shining from +z for lightZ 1 and from -z for -1.
        const GLfloat position[] = {0, 0, lightZ, 0};
        const GLfloat white[] = {1, 1, 1, 1};
        const GLfloat black[] = {0, 0, 0, 1};
        const GLfloat red[] = {1, 0, 0, 1};
        glLightfv(GL_LIGHT0, GL_POSITION, position);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
        glLightfv(GL_LIGHT0, GL_AMBIENT, black);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, red);
        glEnable(GL_LIGHT0);
        glEnable(GL_LIGHTING);
        // The normal below has length 2; GL_NORMALIZE rescales it to unit length before lighting.
        glEnable(GL_NORMALIZE);
        glBegin(GL_TRIANGLES);
        glNormal3f(0, 0, 2);
        glVertex3f(-40, -40, 0);
        glVertex3f(40, -40, 0);
        glVertex3f(0, 50, 0);
        glEnd();
        glDisable(GL_LIGHTING);
        return test::readFrame(context);
    };
    // Lit from the viewer: full red diffuse and no ambient, so red near 255 and green near 0.
    const Frame front = drawLit(1);
    ASSERT_FALSE(front.bytes().empty());
    const test::Bgra lit = front.at(kWidth / 2, kHeight / 2);
    EXPECT_GT(lit.r, 240);
    EXPECT_LT(lit.g, 5);
    EXPECT_EQ(lit.a, 255);
    // At distance 200 the view is about 204 units tall, so the 90-unit triangle stays clear of the
    // corner.
    EXPECT_EQ(front.at(2, kHeight - 3).a, 0) << "the triangle stays small in the middle";
    // Lit from behind, the face gets no diffuse light and, with black ambient, comes out black but
    // still opaque.
    const Frame behind = drawLit(-1);
    EXPECT_LT(behind.at(kWidth / 2, kHeight / 2).r, 5);
    EXPECT_EQ(behind.at(kWidth / 2, kHeight / 2).a, 255);
}

TEST_P(GlContextMode, ScissorLeftOnDoesNotClipTheReadBack) {
    glColor4f(0, 1, 0, 1);
    drawQuad(-1, -1, 1, 1);
    glEnable(GL_SCISSOR_TEST);
    // Scissored to a 4 x 4 corner before reading: both readFrame and readPixel must still see the
    // whole frame.
    glScissor(0, 0, 4, 4);
    const Frame frame = test::readFrame(context);
    ASSERT_FALSE(frame.bytes().empty());
    EXPECT_EQ(frame.at(kWidth - 1, kHeight - 1).g, 255);
    EXPECT_EQ(context.readPixel(kWidth / 2, kHeight / 2)[1], 255);
    GLboolean scissor = GL_FALSE;
    glGetBooleanv(GL_SCISSOR_TEST, &scissor);
    EXPECT_EQ(scissor, GL_TRUE) << "the renderer's state comes back as it was";
}

// Names the instances 1x and 4x.
INSTANTIATE_TEST_SUITE_P(Samples, GlContextMode, ::testing::Values(1, 4),
                         [](const auto& info) { return std::to_string(info.param) + "x"; });

TEST(GlContext, RefusesBadSizesAndPixelFormats) {
    int unlisted = 2;
    // The first sample count from 2 upward that no offered mode has.
    while (pixelFormatFor(unlisted) != 0) {
        ++unlisted;
    }
    struct Case {
        std::int32_t width, height, pixelFormat;
        const char* why;
    };
    // 100000 x 100000 would need about 40 GB for one 4-byte colour buffer.
    const Case cases[] = {
        {240, 320, 0, "no mode chosen"},
        {240, 320, -4, "negative identifier"},
        {240, 320, unlisted, "a count the driver does not render"},
        {240, 320, 1000, "beyond any driver"},
        {0, 320, 1, "no width"},
        {240, -1, 1, "negative height"},
        {100000, 100000, 1, "beyond any screen"},
    };
    for (const Case& c : cases) {
        GlContext context;
        EXPECT_FALSE(context.create(c.width, c.height, c.pixelFormat)) << c.why;
        // Every call on a context that failed to create acts as a no-op: nothing made current, no
        // readback, zeros from readPixel and aspect 0.
        EXPECT_FALSE(context.isCreated()) << c.why;
        EXPECT_EQ(context.width(), 0);
        EXPECT_FALSE(context.makeCurrent());
        std::vector<std::uint8_t> buffer(16, 7);
        EXPECT_FALSE(context.readFrame(buffer));
        EXPECT_EQ(context.readPixel(0, 0), (std::array<std::uint8_t, 4>{}));
        context.initContextState();
        EXPECT_EQ(context.aspect(), 0.0);
    }
}

TEST(GlContext, FailedCreateKeepsTheEarlierContextAndItsFrame) {
    GlContext context;
    ASSERT_TRUE(context.create(32, 16, richestPixelFormat()));
    beginFrame();
    glColor4f(0, 0, 1, 1);
    drawQuad(-1, -1, 1, 1);
    // Both calls fail on their arguments, and the 32 x 16 context made above must survive them.
    EXPECT_FALSE(context.create(32, 16, 0));
    EXPECT_FALSE(context.create(0, 16, richestPixelFormat()));
    ASSERT_TRUE(context.isCreated());
    EXPECT_EQ(context.width(), 32);
    // Pixel (5,5) still holds the blue drawn before the failed calls.
    EXPECT_EQ(context.readPixel(5, 5), (std::array<std::uint8_t, 4>{0, 0, 255, 255}));
}

TEST(GlContext, ReadFrameRefusesABufferOfAnotherSize) {
    GlContext context;
    ASSERT_TRUE(context.create(8, 4, pixelFormatFor(1)));
    // The exact size is 8 x 4 x 4 = 128 bytes; empty, one byte short and one pixel over are each
    // refused.
    for (std::size_t size :
         {std::size_t{0}, std::size_t{8 * 4 * 4 - 1}, std::size_t{8 * 4 * 4 + 4}}) {
        std::vector<std::uint8_t> buffer(size, 7);
        EXPECT_FALSE(context.readFrame(buffer)) << size;
        // A refused buffer keeps its filler 7 in every byte.
        EXPECT_TRUE(
            std::all_of(buffer.begin(), buffer.end(), [](std::uint8_t v) { return v == 7; }));
    }
}

TEST(GlContext, TwoContextsKeepTheirOwnFrames) {
    GlContext red;
    GlContext green;
    ASSERT_TRUE(red.create(16, 16, richestPixelFormat()));
    // Different sizes and sample counts; drawing in green must not disturb what red drew.
    ASSERT_TRUE(green.create(24, 8, pixelFormatFor(1)));
    ASSERT_TRUE(red.makeCurrent());
    beginFrame();
    glColor4f(1, 0, 0, 1);
    drawQuad(-1, -1, 1, 1);
    ASSERT_TRUE(green.makeCurrent());
    beginFrame();
    glColor4f(0, 1, 0, 1);
    drawQuad(-1, -1, 1, 1);
    // readPixel reads each context's own frame, whichever one is current.
    EXPECT_EQ(red.readPixel(8, 8), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(green.readPixel(20, 4), (std::array<std::uint8_t, 4>{0, 255, 0, 255}));
    green.release();
    // Releasing one context leaves the other's frame intact.
    EXPECT_EQ(red.readPixel(8, 8), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
}

TEST(GlContext, PbufferRouteRendersLikeTheSurfacelessOne) {
    // Forces the pbuffer surface instead of the surfaceless one, which must render the same.
    GlContext context(EglRoute::AlwaysPbuffer);
    ASSERT_TRUE(context.create(64, 48, richestPixelFormat()));
    context.initContextState();
    beginFrame();
    glColor4f(1, 1, 1, 0.5f);
    // Half-alpha white over the lower half only: premultiplied colour 128, alpha 0.5 x 0.5 = 64,
    // and row 40 of 48 lies in the empty upper half.
    drawQuad(-1, -1, 1, 0);
    const Frame frame = test::readFrame(context);
    ASSERT_FALSE(frame.bytes().empty());
    EXPECT_NEAR(frame.at(10, 10).a, 64, 1);
    EXPECT_NEAR(frame.at(10, 10).r, 128, 1);
    EXPECT_EQ(frame.at(10, 40).a, 0);
}

long residentKilobytes() {
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        // The second field of statm is resident pages; the result is 0 if the file cannot be read
        // or parsed.
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(statm);
    }
    // Converts pages to kilobytes, assuming 4 KB pages.
    return resident * 4;
}

int openDescriptors() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        // The count includes the dot entries and the descriptor the listing itself uses, a
        // constant offset that cancels when two counts are compared.
        while (readdir(dir) != nullptr) {
            ++count;
        }
        closedir(dir);
    }
    return count;
}

TEST(GlContext, CreateAndReleaseRepeatedlyHoldsNothingBack) {
    constexpr std::int32_t kWidth = 480;
    constexpr std::int32_t kHeight = 640;
    Frame frame(kWidth, kHeight);
    GlContext context;
    // A fatal ASSERT inside the lambda only returns from the lambda, so later cycles still run
    // after a failure.
    auto cycle = [&] {
        ASSERT_TRUE(context.create(kWidth, kHeight, richestPixelFormat()));
        context.initContextState();
        beginFrame();
        glColor4f(1, 1, 1, 1);
        drawQuad(-0.5f, -0.5f, 0.5f, 0.5f);
        ASSERT_TRUE(context.readFrame(frame.bytes()));
        ASSERT_EQ(frame.at(kWidth / 2, kHeight / 2).a, 255);
        context.release();
        ASSERT_FALSE(context.isCreated());
    };
    // The first rounds load the driver and fill its caches.
    for (int i = 0; i < 3; ++i) {
        cycle();
    }
    // Baselines are taken after the warm-up rounds, so only growth across the next 30 cycles
    // counts.
    const int descriptors = openDescriptors();
    const long resident = residentKilobytes();
    for (int i = 0; i < 30; ++i) {
        cycle();
    }
    context.release();  // twice is harmless
    // Each cycle must close every descriptor it opened.
    EXPECT_EQ(openDescriptors(), descriptors);
#if !defined(PLIMBO_SANITIZED)
    // One context of this size holds over 10 MB of framebuffers, so a leak
    // of one per round would add 300 MB. (Under the sanitizers freed memory
    // sits in quarantine, and the leak checker covers this at exit.)
    EXPECT_LT(residentKilobytes() - resident, 40 * 1024);
#else
    (void)resident;
#endif
}

}  // namespace
}  // namespace plimbo
