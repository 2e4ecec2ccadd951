/*
 * Checks which links the balloon may open and how they are normalised, and how a link is shortened
 * for printing. openableLink returns the cleaned URL or nothing; printableLink returns text fit
 * for a log line.
 */
#include "balloon/LinkPolicy.h"

#include <gtest/gtest.h>

#include <string>

namespace plimbo {
namespace {

TEST(LinkPolicyTest, OnlyWebLinksAreOpenable) {
    // Only http and https links with "//" and a host pass, with the scheme matched in any case and
    // surrounding white space trimmed. Characters a URL cannot hold are percent-escaped, and "%"
    // is kept only before two hex digits. Any control byte, NUL and DEL included, refuses the
    // whole link.
    struct Case {
        std::string link;
        const char* opened;  // null: refused
    };
    const Case cases[] = {
        {"http://example.com/", "http://example.com/"},
        {"https://example.com/a?b=c#d", "https://example.com/a?b=c#d"},
        {"HTTPS://Example.com/", "HTTPS://Example.com/"},
        {"  http://example.com/x \n\t", "http://example.com/x"},
        // Shift_JIS "te", escaped as its UTF-8 bytes.
        {"http://example.com/\x83\x65", "http://example.com/%E3%83%86"},
        // What a URL cannot hold is escaped; escapes already there stay.
        {"http://example.com/new items/a b.html", "http://example.com/new%20items/a%20b.html"},
        {"http://example.com/q?x=\"1\"&y=<2>", "http://example.com/q?x=%221%22&y=%3C2%3E"},
        {"http://example.com/{a}|[b]\\^`", "http://example.com/%7Ba%7D%7C%5Bb%5D%5C%5E%60"},
        {"http://example.com/a%20b%zz%4", "http://example.com/a%20b%25zz%254"},
        {"http://example.com/a#b#c", "http://example.com/a#b%23c"},
        {"https://example.com?q=a b", "https://example.com?q=a%20b"},
        {"http://example.com", "http://example.com"},
        {"", nullptr},
        {"   ", nullptr},
        {"http://", nullptr},
        {"http:/example.com", nullptr},
        {"file:///etc/passwd", nullptr},
        {"javascript:alert(1)", nullptr},
        {"ftp://example.com/", nullptr},
        {"mailto:someone@example.com", nullptr},
        {"example.com", nullptr},
        {"-http://example.com", nullptr},
        {"http://exa\nmple.com", nullptr},
        {std::string("http://a\0b", 10), nullptr},
        {"http://a\x7F", nullptr},
    };
    // ASSERT before dereferencing, so a missing value stops the case instead of reading an empty
    // optional.
    for (const auto& c : cases) {
        const auto result = openableLink(c.link);
        if (c.opened == nullptr) {
            EXPECT_FALSE(result.has_value()) << c.link;
        } else {
            ASSERT_TRUE(result.has_value()) << c.link;
            EXPECT_EQ(*result, c.opened);
        }
    }
}

TEST(LinkPolicyTest, PrintableLinkHasNoControlsAndAReadableLength) {
    // Each control byte, line feed and escape alike, becomes "?".
    EXPECT_EQ(printableLink("a\nb\x1B[2J"), "a?b?[2J");
    const std::string longLink(1000, 'x');
    // Long links are cut to 200 characters and marked with "...".
    const std::string printed = printableLink(longLink);
    EXPECT_EQ(printed, std::string(200, 'x') + "...");
}

}  // namespace
}  // namespace plimbo
