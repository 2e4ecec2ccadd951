/*
 * Drives a CTextMessageWin against recording fakes so tests can check text formatting, layout
 * sizes, window placement, paging, timed expiry, message sequences, link opening and key routing
 * without a real screen. The fixture wires one balloon to a fake clock, random source, window
 * factory, fixed-width metrics and link opener, and each test reads back what the fake windows
 * were told. Showing a message takes three steps: show, then a Layout render, then a Paint render.
 * Timed behaviour only moves when a test advances the clock and fires the timer event that the
 * factory captured.
 */
#include "balloon/CTextMessageWin.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "balloon_fakes/BalloonFakes.h"
#include "support/FakePlatform.h"
#include "xml/MyXML.h"

namespace plimbo {
namespace {

using platform::BalloonFont;
using platform::BalloonKeyEvent;
using platform::BalloonMouseButton;
using platform::BalloonTailSide;

// Adds a child element holding the given text, with a frame attribute only when one is given, so
// tests can build both framed and unframed sequence entries.
MyXML* addMessage(MyXML& parent, const char* name, const char* text, const char* frame) {
    MyXML* node = parent.addChild(std::make_unique<MyXML>(name));
    node->appendText(text);
    if (frame != nullptr) {
        node->addAttribute("frame", frame);
    }
    return node;
}

// Collects each painted run's text in drawing order, which gives one entry per laid-out line,
// title first.
std::vector<std::string> lines(const platform::BalloonPicture& picture) {
    std::vector<std::string> result;
    for (const auto& run : picture.runs) {
        result.push_back(run.utf8);
    }
    return result;
}

class BalloonTest : public ::testing::Test {
  protected:
    // create runs here so the factory captures the event sink that tickAfter fires; without it
    // factory.events would stay null.
    BalloonTest() {
        viewer.balloonObject = &balloon;
        viewer.position = {100, 300};
        balloon.create(nullptr);
    }

    // What the action player does to show a message.
    void say(std::string_view text, std::int32_t seconds = 0,
             std::optional<std::string_view> title = std::nullopt,
             std::optional<std::string_view> link = std::nullopt) {
        balloon.show(link, text, seconds, title);
        balloon.render(BalloonRender::Layout);
        balloon.render(BalloonRender::Paint);
    }

    // One tick of the balloon's timer, `ms` after the previous one.
    void tickAfter(std::uint32_t ms) {
        // The clock moves before the timer fires, so the handler sees the new time.
        platform.clock.advance(ms);
        factory.events->balloonTimer();
    }

    testing::BalloonWindowState& windows() { return factory.state; }
    // Returns no lines when nothing was painted, so a hidden balloon compares against an empty
    // list instead of reading from an empty vector.
    std::vector<std::string> lastLines() {
        return windows().pictures.empty() ? std::vector<std::string>{}
                                          : lines(windows().pictures.back());
    }

    testing::FakePlatform platform;
    testing::FakeBalloonWindowFactory factory;
    testing::FixedWidthTextMetrics metrics;
    testing::RecordingLinkOpener opener;
    testing::ScriptedViewer viewer;
    // Declared last, so every fake it refers to is constructed before it and destroyed after it.
    CTextMessageWin balloon{
        viewer, BalloonServices{platform.clock, platform.random, factory, metrics, opener}};
};

TEST_F(BalloonTest, ShowKeepsTheFormattedTextUntilRenderShowsIt) {
    // The markup tag is dropped from the stored text, and the single 500 ms timer restart shows
    // that show alone arms the timer while painting waits for render.
    balloon.show("http://example.com/", "a<b>c", 0, "Title");
    EXPECT_EQ(balloon.messageText(), "ac");
    EXPECT_EQ(balloon.titleText(), "Title");
    EXPECT_EQ(balloon.linkText(), "http://example.com/");
    EXPECT_EQ(balloon.displayTime(), 3600);  // seconds 0 means an hour
    // Expiry is the clock reading plus the display time in milliseconds: 3600 s gives now +
    // 3,600,000.
    EXPECT_EQ(balloon.expiresAt(), platform.clock.now + 3'600'000u);
    EXPECT_EQ(windows().timerRestarts, std::vector<std::uint32_t>{500});
    EXPECT_FALSE(windows().bodyShown);
    EXPECT_TRUE(windows().pictures.empty());
}

TEST_F(BalloonTest, RenderPaintLaysOutTitleAndBodyAndPlacesTheWindows) {
    say("x<br>y<br>z", 5, "Title");
    // Title: one 16-high line, advancing 20, plus the 10 gap: block 30.
    // Body from 30: three 12-high lines advancing 15 each, ending at 75.
    EXPECT_EQ(balloon.balloonWidth(), 5 * 6 + 16);
    // Width is the widest line, "Title" at 5 glyphs of 6, plus 16; the height comes to 113.
    EXPECT_EQ(balloon.balloonHeight(), 75 + 30 + 8);
    ASSERT_EQ(windows().pictures.size(), 1u);
    const platform::BalloonPicture& picture = windows().pictures[0];
    // The body yields three runs, the middle one empty, and the last one holds "yz".
    EXPECT_EQ(lines(picture), (std::vector<std::string>{"Title", "x", "", "yz"}));
    EXPECT_EQ(picture.runs[0].font, BalloonFont::Title);
    // Runs start 8 pixels down: the title at 8, the first body line at 8 + 30 = 38, and the third
    // body line two 15-pixel steps lower at 68.
    EXPECT_EQ(picture.runs[0].y, 8);
    EXPECT_EQ(picture.runs[1].font, BalloonFont::Body);
    EXPECT_EQ(picture.runs[1].y, 38);
    EXPECT_EQ(picture.runs[3].y, 68);
    EXPECT_EQ(picture.width, balloon.balloonWidth());
    EXPECT_EQ(picture.height, balloon.balloonHeight());
    EXPECT_EQ(picture.cornerDiameter, 20);
    EXPECT_EQ(picture.textColour, (platform::BalloonColour{2, 2, 2}));

    // Left half: x = 100 + 0.7 * 240 truncated, y = 300 + 320 / 8 - height.
    EXPECT_FALSE(balloon.onRightHalf());
    EXPECT_EQ(windows().bodyX, 267);
    EXPECT_EQ(windows().bodyY, 340 - 113);
    // The body window takes the laid-out size, 46 by 113.
    EXPECT_EQ(windows().bodyWidth, 46);
    EXPECT_EQ(windows().bodyHeight, 113);
    EXPECT_EQ(windows().tailX, 267);
    // The tail sits one pixel above the body's bottom line and points left, toward a character on
    // the left half.
    EXPECT_EQ(windows().tailY, 340 - 1);
    EXPECT_EQ(windows().tailSide, BalloonTailSide::ToLeft);
    EXPECT_TRUE(windows().bodyShown);
    EXPECT_TRUE(windows().tailShown);
}

TEST_F(BalloonTest, LayoutAloneTakesTheSizeAndShowsNothing) {
    balloon.show(std::nullopt, "abc");
    balloon.render(BalloonRender::Layout);
    // "abc" is 3 glyphs of 6 plus 16 = 34 wide, and one 15-pixel line plus 8 high; with no title
    // there is no title block.
    EXPECT_EQ(balloon.balloonWidth(), 3 * 6 + 16);
    EXPECT_EQ(balloon.balloonHeight(), 15 + 8);
    EXPECT_EQ(balloon.pageStart(), 0u);
    EXPECT_FALSE(windows().bodyShown);
    EXPECT_TRUE(windows().pictures.empty());
}

TEST_F(BalloonTest, RightHalfPutsTheBalloonLeftOfTheCharacter) {
    viewer.position = {700, 300};
    say("abc");
    // At x 700 the character is on the right half, so the body's right edge is at 772 and its left
    // edge at 772 - 34 = 738, with the tail two pixels further right and pointing right.
    EXPECT_TRUE(balloon.onRightHalf());
    EXPECT_EQ(windows().bodyX, 772 - 34);
    EXPECT_EQ(windows().tailX, 772 - 32);
    EXPECT_EQ(windows().tailSide, BalloonTailSide::ToRight);
}

TEST_F(BalloonTest, TallBalloonStaysOnTheScreen) {
    viewer.position = {100, 0};
    say("1\n2\n3\n4\n5");  // 9 lines with the doubled line feeds
    // A balloon too tall to fit above the character is clamped to y 1, and the tail then sits at
    // the body's height.
    EXPECT_EQ(balloon.balloonY(), 1);
    EXPECT_EQ(windows().bodyY, 1);
    EXPECT_EQ(windows().tailY, balloon.balloonHeight());
}

TEST_F(BalloonTest, WhiteSpaceOnlyTextLeavesNothingToRender) {
    // Spaces, tabs, CR and LF all count as white space; since nothing is left, the metrics are
    // never asked to measure a line.
    say(" \n\t \r\n");
    EXPECT_TRUE(balloon.messageText().empty());
    EXPECT_TRUE(windows().pictures.empty());
    EXPECT_FALSE(windows().bodyShown);
    EXPECT_TRUE(metrics.measured.empty());
}

TEST_F(BalloonTest, OnlyThePageBeforeTheFirstMarkShowsAndMovingReshowsIt) {
    // The C++ literal holds a backslash and then 0, the two-character page mark, so the next page
    // starts after 3 + 2 = 5 bytes.
    say("one\\0two");
    EXPECT_EQ(lastLines(), std::vector<std::string>{"one"});
    EXPECT_EQ(balloon.previousPageStart(), 0u);
    EXPECT_EQ(balloon.pageStart(), 5u);

    viewer.position = {700, 300};
    // Reposition repaints the page that was last shown, from previousPageStart, not the one
    // pageStart now points to.
    balloon.reposition(700, 300);
    ASSERT_EQ(windows().pictures.size(), 2u);
    EXPECT_EQ(lastLines(), std::vector<std::string>{"one"});
    EXPECT_EQ(windows().bodyX, 772 - (3 * 6 + 16));
    EXPECT_EQ(windows().tailSide, BalloonTailSide::ToRight);
}

TEST_F(BalloonTest, RenderPastTheLastPageHides) {
    say("only");
    ASSERT_TRUE(windows().bodyShown);
    balloon.render(BalloonRender::Paint);  // pageStart is past the end now
    // A Paint with no page left hides both windows and drops the message text.
    EXPECT_FALSE(windows().bodyShown);
    EXPECT_FALSE(windows().tailShown);
    EXPECT_TRUE(balloon.messageText().empty());
}

TEST_F(BalloonTest, OpenMenuHidesAndHoldsRendering) {
    say("hello");
    ASSERT_TRUE(windows().bodyShown);
    viewer.menuOpen = true;
    // While the menu is open, a new message hides the balloon and is cleared instead of painted.
    say("again");
    EXPECT_FALSE(windows().bodyShown);
    EXPECT_TRUE(balloon.messageText().empty());
    EXPECT_EQ(windows().pictures.size(), 1u);

    viewer.menuOpen = false;
    // Text shown before the menu opens is kept, but renders during the open menu paint nothing.
    balloon.show(std::nullopt, "later");
    viewer.menuOpen = true;
    balloon.render(BalloonRender::Layout);
    balloon.render(BalloonRender::Paint);
    EXPECT_EQ(windows().pictures.size(), 1u);
    EXPECT_EQ(balloon.messageText(), "later");
}

TEST_F(BalloonTest, FreeTextHidesOnceItsTimeIsUp) {
    say("hi", 5);
    EXPECT_EQ(balloon.displayTime(), 5);
    tickAfter(5000);  // due, not yet past
    EXPECT_TRUE(windows().bodyShown);
    // One restart comes from show and one from this tick.
    EXPECT_EQ(windows().timerRestarts.size(), 2u);
    // One millisecond past the expiry the balloon hides and clears its text.
    tickAfter(1);
    EXPECT_FALSE(windows().bodyShown);
    EXPECT_TRUE(balloon.messageText().empty());
    tickAfter(500);  // the timer goes on; the balloon stays hidden
    EXPECT_FALSE(windows().bodyShown);
}

// Fault guarded: a plain unsigned comparison made a message shown just
// before the millisecond counter wrapped expire at the next tick.
TEST_F(BalloonTest, ExpirySurvivesTheClockWrapping) {
    // 0xFFFFFF00 is 256 below the wrap, so now + 2000 wraps to 1744.
    platform.clock.now = 0xFFFFFF00u;
    say("hi", 2);
    EXPECT_EQ(balloon.expiresAt(), 0xFFFFFF00u + 2000u);
    tickAfter(500);
    EXPECT_TRUE(windows().bodyShown);
    // Elapsed time is now 2001 ms, one past the display time, even though the raw counter is
    // smaller than it was at show.
    tickAfter(1501);
    EXPECT_FALSE(windows().bodyShown);
}

TEST_F(BalloonTest, HugeDurationsDoNotOverflow) {
    // This many seconds in milliseconds exceed 32 bits; the test expects the balloon still shown a
    // day later and not expired.
    say("hi", std::numeric_limits<std::int32_t>::max());
    tickAfter(24u * 3600u * 1000u);
    EXPECT_TRUE(windows().bodyShown);
    EXPECT_FALSE(balloon.hasExpired());
    say("gone", -5);  // a negative time is over at once
    tickAfter(1);
    EXPECT_FALSE(windows().bodyShown);
}

class BalloonSequenceTest : public BalloonTest {
  protected:
    BalloonSequenceTest() { sequence.addAttribute("name", "greeting"); }
    MyXML sequence{"sequence"};
};

TEST_F(BalloonSequenceTest, MessagesShowForTheirFramesThenTheSequenceEnds) {
    // A frame is multiplied by 100 into milliseconds: "20" gives 2000, a missing frame gives 10000
    // and "5" gives 500, as the step table checks.
    addMessage(sequence, "message", "m1", "20");
    addMessage(sequence, "message", "m2", nullptr);
    addMessage(sequence, "message", "m3", "5");
    balloon.startSequence(&sequence);
    EXPECT_TRUE(balloon.isSequenceRunning());
    // A freshly started sequence reports expired, so the next show moves straight to its first
    // message.
    EXPECT_TRUE(balloon.hasExpired());

    // While a sequence runs, show ignores its arguments and takes the next entry, with no title.
    balloon.show(std::nullopt, "ignored while a sequence runs", 7, "ignored");
    EXPECT_EQ(balloon.messageText(), "m1");
    EXPECT_TRUE(balloon.titleText().empty());
    EXPECT_EQ(balloon.displayTime(), 2000);
    balloon.render(BalloonRender::Layout);
    balloon.render(BalloonRender::Paint);
    EXPECT_EQ(lastLines(), std::vector<std::string>{"m1"});

    struct Step {
        std::uint32_t after;
        const char* shown;  // null: hidden
        std::int32_t displayTime;
    };
    // Each step ticks and then checks: a message stays through its exact expiry and gives way one
    // millisecond later, and after m3 the sequence ends hidden.
    const Step steps[] = {
        {2000, "m1", 2000}, {1, "m2", 10000}, {10000, "m2", 10000},
        {1, "m3", 500},     {500, "m3", 500}, {1, nullptr, 500},
    };
    for (const auto& step : steps) {
        tickAfter(step.after);
        if (step.shown != nullptr) {
            EXPECT_TRUE(windows().bodyShown) << step.shown;
            EXPECT_EQ(lastLines(), std::vector<std::string>{step.shown});
            EXPECT_EQ(balloon.displayTime(), step.displayTime);
        } else {
            EXPECT_FALSE(windows().bodyShown);
            EXPECT_FALSE(windows().tailShown);
        }
    }
    EXPECT_FALSE(balloon.isSequenceRunning());
    EXPECT_EQ(balloon.sequence(), nullptr);
}

TEST_F(BalloonSequenceTest, RandomSlotsChooseAmongTheirChildrenEachTime) {
    // Only an element named exactly "random" is a slot; each visit picks one child by the next
    // scripted number modulo the child count.
    MyXML* slot = sequence.addChild(std::make_unique<MyXML>("random"));
    addMessage(*slot, "a", "first", "10");
    addMessage(*slot, "b", "second", "20");
    addMessage(*slot, "c", "third", nullptr);
    sequence.addChild(std::make_unique<MyXML>("random"));  // nothing to choose: skipped
    addMessage(sequence, "random-ish", "last", "1");       // only "random" exactly is a slot
    // Each run through the sequence uses one scripted number at the slot.
    platform.random.script = {4, 2};

    balloon.startSequence(&sequence);
    balloon.show();
    EXPECT_EQ(balloon.messageText(), "second");  // 4 mod 3
    EXPECT_EQ(balloon.displayTime(), 2000);
    balloon.show();
    EXPECT_EQ(balloon.messageText(), "last");
    // The third show finds no entry left and ends the sequence.
    balloon.show();
    EXPECT_FALSE(balloon.isSequenceRunning());

    // Restarting replays the same element from its start and draws a fresh number for the slot.
    balloon.startSequence(&sequence);
    balloon.show();
    EXPECT_EQ(balloon.messageText(), "third");  // 2 mod 3
    EXPECT_EQ(balloon.displayTime(), 10000);
}

TEST_F(BalloonSequenceTest, FrameValuesReadLikeDecimalIntegers) {
    // The frame is read as a leading decimal integer times 100: leading spaces are skipped,
    // parsing stops at the first non-digit, no digits give 0, "-3" gives -300, "2.9" gives 200,
    // and a value too large clamps to the int32 maximum.
    const struct {
        const char* frame;
        std::int32_t displayTime;
    } cases[] = {{"7", 700},   {" 12abc", 1200},
                 {"abc", 0},   {"-3", -300},
                 {"2.9", 200}, {"99999999999999", std::numeric_limits<std::int32_t>::max()}};
    for (const auto& c : cases) {
        // Each message also carries its frame as its text.
        addMessage(sequence, "m", c.frame, c.frame);
    }
    balloon.startSequence(&sequence);
    for (const auto& c : cases) {
        balloon.show();
        EXPECT_EQ(balloon.displayTime(), c.displayTime) << c.frame;
    }
}

TEST_F(BalloonTest, DoubleClickOpensOnlyWebLinks) {
    // Spaces around the link are trimmed, and both mouse buttons open it through the opener.
    say("text", 0, std::nullopt, "  https://example.com/a?b=c  ");
    factory.events->balloonDoubleClicked(BalloonMouseButton::Left);
    factory.events->balloonDoubleClicked(BalloonMouseButton::Right);
    EXPECT_EQ(opener.opened,
              (std::vector<std::string>{"https://example.com/a?b=c", "https://example.com/a?b=c"}));

    say("text", 0, std::nullopt, "file:///etc/passwd");
    ::testing::internal::CaptureStderr();
    // A non-web link is refused, and the warning written to stderr quotes it.
    EXPECT_FALSE(balloon.openLink());
    const std::string warning = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(warning.find("file:///etc/passwd"), std::string::npos) << warning;
    EXPECT_EQ(opener.opened.size(), 2u);

    say("no link");
    // With no link, neither openLink nor a double-click opens anything.
    EXPECT_FALSE(balloon.openLink());
    factory.events->balloonDoubleClicked(BalloonMouseButton::Left);
    EXPECT_EQ(opener.opened.size(), 2u);
}

TEST_F(BalloonTest, KeysGoToTheSink) {
    // A key that arrives before any sink is set is dropped.
    factory.events->balloonKey(BalloonKeyEvent{BalloonKeyEvent::Kind::KeyDown, 0x1B, 0});
    std::vector<BalloonKeyEvent> received;
    balloon.setKeySink([&](const BalloonKeyEvent& key) { received.push_back(key); });
    // Both key-down and character events reach the sink, in order.
    factory.events->balloonKey(BalloonKeyEvent{BalloonKeyEvent::Kind::KeyDown, 0x20, 0});
    factory.events->balloonKey(BalloonKeyEvent{BalloonKeyEvent::Kind::Character, 0, U' '});
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].virtualKey, 0x20);
    EXPECT_EQ(received[1].kind, BalloonKeyEvent::Kind::Character);
    EXPECT_EQ(received[1].character, U' ');
}

TEST_F(BalloonTest, DestroyedOrMissingWindowsDrawNothing) {
    say("hello");
    // Destroying the windows also drops the current message.
    balloon.destroyWindows();
    EXPECT_TRUE(windows().destroyed);
    EXPECT_FALSE(balloon.hasWindows());
    EXPECT_TRUE(balloon.messageText().empty());
    say("still laid out");
    // Layout still runs without windows: "still laid out" is 14 glyphs, so 14 * 6 + 16 = 100 wide.
    EXPECT_EQ(balloon.balloonWidth(), 14 * 6 + 16);
    // Moving the balloon without windows must be harmless.
    balloon.reposition(10, 10);
    balloon.place(10, 10);

    // With a refusing factory, create leaves no windows, and the text shown afterwards is kept.
    factory.refuse = true;
    balloon.create(nullptr);
    EXPECT_FALSE(balloon.hasWindows());
    say("no windows");
    EXPECT_EQ(balloon.messageText(), "no windows");
}

TEST_F(BalloonTest, CreateReplacesTheWindowsAndTheDestructorClosesThem) {
    say("hello");
    // A second create counts as a new window pair in a fresh, hidden state.
    balloon.create(nullptr);
    EXPECT_EQ(factory.created, 2);
    EXPECT_FALSE(windows().bodyShown);
    {
        testing::BalloonWindowState* state = nullptr;
        // The local factory outlives the scoped balloon, so its state can be read after the
        // balloon's destructor has run.
        testing::FakeBalloonWindowFactory local;
        {
            CTextMessageWin scoped(
                viewer, BalloonServices{platform.clock, platform.random, local, metrics, opener});
            scoped.create(nullptr);
            state = &local.state;
            EXPECT_FALSE(state->destroyed);
        }
        EXPECT_TRUE(state->destroyed);
    }
}

}  // namespace
}  // namespace plimbo
