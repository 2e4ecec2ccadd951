/*
 * Tests two text helpers of the GL context code: reading the leading major and minor numbers from
 * a version string, and finding a whole name in a space-separated extension list.
 */
#include <gtest/gtest.h>

#include "render/context/EglDisplay.h"
#include "render/context/GlFunctions.h"

namespace plimbo {
namespace {

TEST(GlVersionText, ReadsTheLeadingMajorAndMinor) {
    struct Case {
        const char* text;
        int major, minor;
    };
    // Only text that opens with digits, a dot and more digits gives a version. A leading word, a
    // missing minor or null all give 0.0, and a third part such as the 5 in 12.34.5 is dropped.
    const Case cases[] = {
        {"4.5 (Compatibility Profile) Mesa 22.3.6", 4, 5},
        {"3.0 Mesa", 3, 0},
        {"2.1", 2, 1},
        {"12.34.5", 12, 34},
        {"OpenGL ES 3.2", 0, 0},
        {"4", 0, 0},
        {"4.", 0, 0},
        {"", 0, 0},
        {nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        const GlVersion version = parseGlVersion(c.text);
        EXPECT_EQ(version.major, c.major) << (c.text ? c.text : "(null)");
        EXPECT_EQ(version.minor, c.minor) << (c.text ? c.text : "(null)");
    }
}

TEST(ExtensionList, MatchesWholeNamesOnly) {
    // Names here are traps for substring matching: the first entry extends a shorter name, and the
    // short names are prefixes or fragments of listed ones.
    const char* list = "EGL_KHR_surfaceless_context_x EGL_KHR_create_context EGL_MESA_a";
    EXPECT_TRUE(extensionListHas(list, "EGL_KHR_create_context"));
    EXPECT_TRUE(extensionListHas(list, "EGL_MESA_a"));
    EXPECT_FALSE(extensionListHas(list, "EGL_KHR_surfaceless_context"));
    EXPECT_FALSE(extensionListHas(list, "EGL_KHR_create"));
    EXPECT_FALSE(extensionListHas(list, "context"));
    EXPECT_FALSE(extensionListHas(list, ""));
    EXPECT_FALSE(extensionListHas(nullptr, "EGL_MESA_a"));
}

}  // namespace
}  // namespace plimbo
