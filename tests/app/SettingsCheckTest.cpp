/*
 * Tests the two start-up checks that replace a display size factor or an antialiasing sample count
 * the viewer cannot use. Each check gets the settings, the data it judges against and a FILE to
 * warn into, and returns whether it replaced the value. Warnings collects that output in a
 * temporary file so the tests can count the warning lines and look inside them.
 */
#include "app/SettingsCheck.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

namespace plimbo {
namespace {

// What a check wrote, line by line.
class Warnings {
  public:
    // The temporary file stays open for the whole life of the object and is closed in the
    // destructor.
    Warnings() : file_(std::tmpfile()) {}
    ~Warnings() { std::fclose(file_); }
    std::FILE* file() { return file_; }
    std::vector<std::string> lines() {
        // A check writes and leaves the position at the end, so the file is rewound before it is
        // read back.
        std::rewind(file_);
        std::vector<std::string> result;
        char buffer[512];
        // fgets keeps each newline, and a line longer than 511 bytes comes back as more than one
        // entry.
        while (std::fgets(buffer, sizeof buffer, file_) != nullptr) {
            result.emplace_back(buffer);
        }
        return result;
    }

  private:
    std::FILE* file_;
};

TEST(SettingsCheck, DisplayFactorsWhoseWindowCannotBeMadeFallBackToTheDefault) {
    struct Case {
        std::int32_t factor;
        bool replaced;
    };
    // The factor is in tenths: 512 turns the 320 side into 320 × 51.2 = 16384, the largest
    // allowed, while 513 already exceeds it. 0 is the fit-to-screen choice and is kept.
    const Case cases[] = {
        {10, false},  {0, false},    // fits the screen
        {1, false},                  // 24 x 32
        {15, false},  {512, false},  // 12288 x 16384: the largest side allowed
        {513, true},                 // 320 x 51.3 = 16416
        {2000, true}, {-5, true},   {-10, true}, {INT_MAX, true}, {INT_MIN, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        ViewerSettings settings;
        settings.sizeFactor = c.factor;
        Warnings warnings;
        // The character size is 240 × 320 and the screen is 1024 × 768; a replacement always sets
        // the default factor of 10.
        EXPECT_EQ(replaceUnusableSizeFactor(settings, {240, 320}, {1024, 768}, warnings.file()),
                  c.replaced);
        EXPECT_EQ(settings.sizeFactor, c.replaced ? 10 : c.factor);
        const std::vector<std::string> lines = warnings.lines();
        ASSERT_EQ(lines.size(), c.replaced ? 1u : 0u);
        if (c.replaced) {
            // The single warning names the setting key and the rejected factor, so the user can
            // find the value in the stored settings.
            EXPECT_NE(lines[0].find("\"factor_size\" " + std::to_string(c.factor)),
                      std::string::npos)
                << lines[0];
        }
    }
}

TEST(SettingsCheck, AntialiasingBelowEveryModeFallsBackToTheDefault) {
    // Each mode pairs a sample count with a command id and a menu label; the default of 4 is not
    // itself one of them.
    const std::vector<AntialiasMode> modes = {{1, 11, "1倍"}, {2, 12, "2倍"}, {8, 18, "8倍"}};
    struct Case {
        std::int32_t samples;
        bool replaced;
    };
    // A count between or above the modes takes the largest mode not above it.
    const Case cases[] = {{4, false}, {1, false}, {3, false},     {1000, false},
                          {0, true},  {-3, true}, {INT_MIN, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.samples);
        ViewerSettings settings;
        settings.antialiasSamples = c.samples;
        Warnings warnings;
        EXPECT_EQ(replaceUnusableAntialias(settings, modes, warnings.file()), c.replaced);
        // A kept value is left exactly as given, even 1000 or 3, which match no mode.
        EXPECT_EQ(settings.antialiasSamples, c.replaced ? 4 : c.samples);
        EXPECT_EQ(warnings.lines().size(), c.replaced ? 1u : 0u);
    }
    // Without modes there is nothing to choose from: the start-up reports
    // the missing pixel format instead.
    ViewerSettings settings;
    settings.antialiasSamples = 0;
    Warnings warnings;
    // With an empty list the check reports false and leaves even an unusable count of 0 alone.
    EXPECT_FALSE(replaceUnusableAntialias(settings, {}, warnings.file()));
    EXPECT_EQ(settings.antialiasSamples, 0);
}

}  // namespace
}  // namespace plimbo
