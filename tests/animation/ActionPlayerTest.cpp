/*
 * Tests ActionPlayer, which picks and starts animation actions, runs balloon message sequences
 * found in a parsed message tree, and shows greeting, action and feed messages. The fixture wires
 * a scripted viewer to fake clocks, a fake random source and fake balloon windows, and defines
 * actions 0 to 9 with frame ranges and sound slots. Results are read back through the action
 * records' play counts, the animation's clock fields and the pictures the fake window factory
 * recorded. Random results are fixed either by seeding the animation's generator or by scripting
 * platform.random with the values it returns, in order.
 */
#include "animation/ActionPlayer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "animation/AnimationManager.h"
#include "animation/FeedItems.h"
#include "animation/MessageClockText.h"
#include "balloon/CTextMessageWin.h"
#include "balloon_fakes/BalloonFakes.h"
#include "scene/CharacterModel.h"
#include "sound/SoundBank.h"
#include "support/FakePlatform.h"
#include "xml/MyInternetClass2.h"
#include "xml/XmlLookup.h"

namespace plimbo {
namespace {

// The document covers the cases of the sequence lookup. The first Plimbo holds a lowercase
// sequence, a capitalised Sequence, and a sequence nested under other. A second, lowercase plimbo
// holds one more. Three lists follow: one names an existing sequence, one is empty, and one names
// a sequence that does not exist.
constexpr const char* kMessages = R"(<?xml version="1.0" encoding="UTF-8"?>
<root>
 <Plimbo>
  <sequence name="wave" pick="head" start="100" end="160">
   <msg frame="10">hello</msg>
   <msg>second</msg>
  </sequence>
  <Sequence name="nod" start="200">
   <msg>nodding</msg>
  </Sequence>
  <other><sequence name="deep" pick="arm" start="300" end="310"/></other>
 </Plimbo>
 <plimbo><sequence pick="leg" start="400" end="410"/></plimbo>
 <randomaction><entry name="nod"/></randomaction>
 <emptylist></emptylist>
 <unknownlist><entry name="nothing-of-this-name"/></unknownlist>
</root>
)";

// Counts calls so tests can check that starting an action stops and rewinds the previous sound
// without playing it. isPlaying always reports false.
class FakeSoundBuffer final : public platform::AudioBuffer {
  public:
    void play() override { ++plays; }
    void stop() override { ++stops; }
    void rewind() override { ++rewinds; }
    bool isPlaying() const override { return false; }
    int plays = 0;
    int stops = 0;
    int rewinds = 0;
};

// Serves feed records by row n and field index: 1 is the title, 2 the description and 3 the link.
// Any other index, or a row past the end, gives null. The feed tests treat row 0 as the channel,
// which is never shown as an item.
class FakeFeed final : public FeedItems {
  public:
    struct Record {
        std::string title;
        std::string description;
        std::string link;
    };
    std::size_t feedRecordCount() const override { return records.size(); }
    const std::string* feedItemField(std::size_t n, std::size_t index) const override {
        if (n >= records.size()) {
            return nullptr;
        }
        const Record& record = records[n];
        switch (index) {
            case 1:
                return &record.title;
            case 2:
                return &record.description;
            case 3:
                return &record.link;
            default:
                return nullptr;
        }
    }
    std::vector<Record> records;
};

class ActionPlayerTest : public ::testing::Test {
  protected:
    // Points the viewer at the fixture's own balloon, animation, model and sound bank, so
    // everything the player reaches through the viewer is observable here. The balloon is created
    // once, with no parent, so tests can paint into it.
    ActionPlayerTest() {
        viewer.balloonObject = &balloon;
        viewer.animation = &animation;
        viewer.model = &model;
        viewer.sounds = &sounds;
        balloon.create(nullptr);
        // Action i runs from 100 i + 1 to 100 i + 11 and has sound slot i.
        for (std::int32_t i = 0; i < 10; ++i) {
            define(i, i);
        }
    }

    void define(std::int32_t index, std::int32_t soundSlot) {
        ActionRecord& action = animation.actions[static_cast<std::size_t>(index)];
        action.number = index;
        action.startFrame = 100 * index + 1;
        action.endFrame = 100 * index + 11;
        action.soundSlot = soundSlot;
    }

    // Loads through the same reader and parser the program uses. ASSERT inside a void helper only
    // returns from the helper, so after a failed load the test goes on with the message tree as it
    // was.
    void loadMessages(const char* document = kMessages) {
        MyInternetClass2 reader;
        ASSERT_TRUE(reader.appendToBuffer(document));
        ASSERT_TRUE(reader.parseInto(&animation.messageTree));
    }

    // The action whose start the call counted, or -1 when none started.
    std::int32_t play(std::optional<std::string_view> node, std::int32_t action,
                      std::optional<std::string_view> pick = std::nullopt) {
        // Snapshots every action's play count, plays, and then reports the lowest index whose
        // count changed. A call that starts no action, for instance one that only starts a balloon
        // sequence or shows the greeting, returns -1.
        std::vector<std::int32_t> before;
        for (const auto& record : animation.actions) {
            before.push_back(record.playCount);
        }
        player.playAction(node, action, pick);
        for (std::size_t i = 0; i < animation.actions.size(); ++i) {
            if (animation.actions[i].playCount != before[i]) {
                return static_cast<std::int32_t>(i);
            }
        }
        return -1;
    }

    // The body lines of every balloon picture painted so far, one string each.
    std::vector<std::string> shown() const {
        std::vector<std::string> result;
        for (const auto& picture : windows.state.pictures) {
            std::string text;
            for (const auto& run : picture.runs) {
                if (run.font == platform::BalloonFont::Body) {
                    text += text.empty() ? run.utf8 : "|" + run.utf8;
                }
            }
            result.push_back(text);
        }
        return result;
    }

    testing::FakePlatform platform;
    testing::FakeBalloonWindowFactory windows;
    testing::FixedWidthTextMetrics metrics;
    testing::RecordingLinkOpener opener;
    testing::ScriptedViewer viewer;
    AnimationManager animation;
    CharacterModel model;
    SoundBank sounds;
    FakeFeed feed;
    // balloon and player are declared after the members they take references to, so those members
    // are constructed first.
    CTextMessageWin balloon{
        viewer, BalloonServices{platform.clock, platform.random, windows, metrics, opener}};
    ActionPlayer player{
        viewer, ActionPlayerServices{platform.clock, platform.wallClock, platform.random}, &feed};
};

// The assertions require each idle run between two random picks to hold 15 to 20 idle plays with
// these settings. They also require at least two different run lengths, and every action from 0 to
// 3 must show up across the calls.
TEST_F(ActionPlayerTest, IdlesBetweenRandomActionsNeverTheSameTwiceInARow) {
    animation.randomMax = 3;
    animation.randomTime = 10;
    animation.randomJitter = 5;
    animation.seedGenerator(1'700'000'123);
    std::vector<std::int32_t> started;
    // 600 calls give many picks even if every run reaches its longest length of 20.
    for (int call = 0; call < 600; ++call) {
        started.push_back(play("randomaction", 0));
    }
    ASSERT_NE(started.front(), 0) << "idleCount 0 is not below idleLimit 0";
    std::set<std::size_t> runLengths;
    std::int32_t previousRandom = -1;
    std::size_t run = 0;
    // run counts consecutive starts of the idle action 0. At each random start the run before it
    // is checked, and the previous random pick must differ from this one.
    for (std::size_t i = 0; i < started.size(); ++i) {
        if (started[i] == 0) {
            ++run;
            continue;
        }
        ASSERT_GE(started[i], 1) << i;
        ASSERT_LE(started[i], 3) << i;
        ASSERT_NE(started[i], previousRandom) << i;
        // The first call has no idle run before it, so its run of 0 is neither checked nor
        // recorded.
        if (i > 0) {
            ASSERT_GE(run, 15u) << i;
            ASSERT_LE(run, 20u) << i;
            runLengths.insert(run);
        }
        previousRandom = started[i];
        run = 0;
    }
    EXPECT_GE(runLengths.size(), 2u) << "the idle limit is drawn anew each time";
    // The draw reaches every random action, the last one as well.
    EXPECT_EQ(std::set<std::int32_t>(started.begin(), started.end()),
              (std::set<std::int32_t>{0, 1, 2, 3}));
}

// No random actions are configured, so each of the 200 calls must start action 0 and count one
// idle.
TEST_F(ActionPlayerTest, WithoutRandomActionsTheIdleActionRepeats) {
    for (int call = 0; call < 200; ++call) {
        ASSERT_EQ(play("randomaction", 0), 0);
    }
    EXPECT_EQ(animation.idleCount, 200);
    EXPECT_EQ(animation.actions[0].playCount, 200);
}

TEST_F(ActionPlayerTest, PicksThatCannotPlayFallBackToTheIdleAction) {
    animation.randomMax = 2;
    animation.randomTime = 1;
    animation.randomJitter = 0;
    animation.actions[1].soundSlot = -1;  // undefined or downloaded
    animation.seedGenerator(12345);
    // played records one digit per call. After a short lead-in the sequence must repeat "200": a
    // pick of 2 followed by two idle plays of 0.
    std::string played;
    for (int call = 0; call < 60; ++call) {
        played += static_cast<char>('0' + play(std::nullopt, 0));
    }
    // Picks alternate 1, 2, 1, ...: a pick of 1 plays 0 and counts as the
    // first idle, so with a limit of 1 the next call picks again.
    const std::string expected = played.substr(0, played.find('2'));
    // expected holds what came before the first pick of 2. That is at most two plays of 0,
    // depending on where the seed starts the alternation.
    EXPECT_LE(expected.size(), 2u);
    std::string pattern;
    while (pattern.size() < played.size()) {
        pattern += "200";
    }
    EXPECT_EQ(played.substr(expected.size()), pattern.substr(0, played.size() - expected.size()));

    animation.randomMax = 5000;  // beyond the table
    // Setting idleCount to idleLimit makes the next call draw. The assertion allows only 0 or
    // actions 2 to 9: draws past the ten defined actions and draws landing on action 1, which has
    // no sound slot, both fall back to the idle action.
    animation.idleCount = animation.idleLimit;
    for (int call = 0; call < 200; ++call) {
        const std::int32_t action = play(std::nullopt, 0);
        ASSERT_TRUE(action == 0 || (action >= 2 && action < 10)) << action;
    }
}

// Each case loads both generator words with state, clears lastRandom and makes one pick. In the
// first four cases the expected pick is the next state plus one, for example 0x4000 steps to 1 and
// gives pick 2. For the last case only the range 1 to m and a 15-bit state are checked.
TEST_F(ActionPlayerTest, ShiftRegisterSteps) {
    struct Case {
        std::int32_t state;
        std::int32_t m;
        std::int32_t expected;
        std::int32_t nextState;
    };
    const Case cases[] = {
        {1, 1000, 3, 2},        // 2
        {8, 1000, 18, 17},      // 16 ^ bit 3
        {256, 1000, 514, 513},  // 512 ^ bit 8
        {0x4000, 1000, 2, 1},   // would fall to 0, the fixed point
        {1'700'000'123, 7, 0, 0},
    };
    for (const auto& c : cases) {
        // Clearing lastRandom here keeps the no-repeat rule from changing the traced pick.
        animation.generator = {c.state, c.state};
        animation.lastRandom = -1;
        const std::int32_t r = player.pickRandomAction(c.m);
        if (c.expected != 0) {
            EXPECT_EQ(r, c.expected) << c.state;
            EXPECT_EQ(animation.generator.front(), c.nextState) << c.state;
        } else {
            EXPECT_GE(r, 1);
            EXPECT_LE(r, c.m);
            EXPECT_EQ(animation.generator.front() & ~0x7FFF, 0) << "15 bits";
        }
        EXPECT_EQ(animation.lastRandom, r);
    }
}

TEST_F(ActionPlayerTest, RandomPicksNeverRepeatFromAnySeed) {
    for (const std::int32_t seed : {0, 1, 0x4000, 0x7FFF, 1'234'567'890}) {
        // The register is refilled with 16 zeros before each seed, so nothing from the previous
        // seed carries over. Seed 0 is included to check that even a zero start keeps producing
        // picks that differ from the one before.
        animation.generator.assign(16, 0);
        animation.seedGenerator(seed);
        animation.lastRandom = -1;
        std::int32_t previous = -1;
        for (int i = 0; i < 2000; ++i) {
            const std::int32_t r = player.pickRandomAction(3);
            ASSERT_NE(r, previous) << "seed " << seed << " draw " << i;
            previous = r;
        }
    }
    // Only one choice, or no register: the same number, after 100 tries.
    animation.lastRandom = 1;
    EXPECT_EQ(player.pickRandomAction(1), 1);
    // With an empty generator the pick falls back to 1, and an m of 0 gives 0.
    animation.generator.clear();
    EXPECT_EQ(player.pickRandomAction(3), 1);
    EXPECT_EQ(player.pickRandomAction(0), 0);
}

TEST_F(ActionPlayerTest, PickedSequencePlaysItsFramesAndStartsTheBalloonSequence) {
    loadMessages();
    // Action 5 is given the name "head", the pick of the wave sequence in kMessages. The call
    // therefore starts that sequence's frames 100 to 160 instead of the action's own 501 to 511.
    // play returns -1 because no action record's play count changes.
    animation.actions[5].name = "head";
    animation.actions[5].cameraName = "close";
    model.addCamera(std::make_unique<CAMERA>("close"));
    animation.messagesAllowed = true;
    animation.soundSlot = 7;
    animation.soundCue = false;
    // The clock value is set so startStamp can be compared with it exactly.
    platform.clock.now = 50'000;

    EXPECT_EQ(play(std::nullopt, 5, "head"), -1);
    EXPECT_EQ(animation.startFrame, 100);
    EXPECT_EQ(animation.endFrame, 160);
    EXPECT_EQ(animation.frame, 100.0);
    EXPECT_EQ(animation.startStamp, 50'000u);
    EXPECT_EQ(model.activeCamera, -1) << "the action's camera is not used";
    EXPECT_EQ(animation.soundSlot, 7) << "nor its sound";
    EXPECT_FALSE(animation.soundCue);
    EXPECT_TRUE(balloon.isSequenceRunning());
    EXPECT_EQ(shown(), std::vector<std::string>{"hello"});

    // A second click restarts the sequence from its first message.
    platform.clock.advance(200);
    play(std::nullopt, 5, "head");
    EXPECT_EQ(shown(), (std::vector<std::string>{"hello", "hello"}));
    EXPECT_EQ(balloon.sequenceIndex(), 1u);
}

TEST_F(ActionPlayerTest, OnlySequencesDirectlyInTheFirstPlimboAreFound) {
    loadMessages();
    const MyXML* wave = player.findSequence("pick", "head");
    ASSERT_NE(wave, nullptr);
    EXPECT_STREQ(attributeValue("name", wave), "wave");
    EXPECT_NE(player.findSequence("name", "nod"), nullptr) << "<Sequence> is read as sequence";
    EXPECT_EQ(player.findSequence("pick", "arm"), nullptr) << "not a direct child";
    EXPECT_EQ(player.findSequence("pick", "leg"), nullptr) << "in the second plimbo";
    // Attribute values are compared exactly: a value cased differently, or an empty name, finds
    // nothing.
    EXPECT_EQ(player.findSequence("pick", "Head"), nullptr);
    EXPECT_EQ(player.findSequence("name", ""), nullptr);

    // Without a sequence the picked action itself plays.
    animation.actions[6].name = "arm";
    EXPECT_EQ(play(std::nullopt, 6, "arm"), 6);
}

TEST_F(ActionPlayerTest, RandomActionListChoosesASequenceByName) {
    loadMessages();
    animation.messagesAllowed = true;
    // The list's only entry names "nod", so the Sequence named nod starts. Its frames begin at
    // 200, and the balloon shows its single message.
    EXPECT_EQ(play("randomaction", 0), -1);
    EXPECT_EQ(animation.startFrame, 200);
    EXPECT_EQ(animation.endFrame, 0) << "a missing end reads as 0";
    EXPECT_EQ(shown(), std::vector<std::string>{"nodding"});

    // Running already and nothing picked: the sequence goes on, and its
    // message advances only once its time is up.
    platform.clock.advance(1000);
    play("randomaction", 0);
    EXPECT_EQ(shown().size(), 1u);
    EXPECT_TRUE(balloon.isSequenceRunning());
    // A total advance of 10001 since the start ends the sequence, where an advance of 1000 had
    // not. The call that ends it also hides the balloon body.
    platform.clock.advance(9001);
    play("randomaction", 0);
    EXPECT_FALSE(balloon.isSequenceRunning());
    EXPECT_FALSE(windows.state.bodyShown);

    // Lists that give no sequence: the action path.
    EXPECT_EQ(play("emptylist", 3), 3);
    EXPECT_EQ(play("unknownlist", 4, "head"), 4) << "a found list skips the pick lookup";
    EXPECT_EQ(play("nolist", 4, "head"), -1) << "no list: the pick lookup";
}

TEST_F(ActionPlayerTest, UndefinedActionsPlayTheIdleAction) {
    // An all-default record counts as undefined. Action 7, the out-of-range 5000 and the negative
    // -3 all play action 0 instead, and these fallbacks do not add to idleCount.
    animation.actions[7] = ActionRecord{};
    EXPECT_EQ(play(std::nullopt, 7), 0);
    EXPECT_EQ(play(std::nullopt, 5000), 0);
    EXPECT_EQ(play(std::nullopt, -3), 0);
    EXPECT_EQ(animation.idleCount, 0);

    // With action 0 undefined as well, its play count still changes, and the clock takes the
    // default record's frames of 0 to 0.
    animation.actions[0] = ActionRecord{};
    EXPECT_EQ(play(std::nullopt, 7), 0);
    EXPECT_EQ(animation.startFrame, 0);
    EXPECT_EQ(animation.endFrame, 0);
}

TEST_F(ActionPlayerTest, StartingAnActionSetsItsCameraAndCuesItsSound) {
    // Cameras are indexed in the order they are added, so "close" is camera 1.
    model.addCamera(std::make_unique<CAMERA>("wide"));
    model.addCamera(std::make_unique<CAMERA>("close"));
    animation.actions[1].cameraName = "close";
    animation.actions[2].cameraName = "missing";
    // The fake buffer in slot 3 stands for the sound already playing. Starting action 1 must stop
    // and rewind it, then cue the new action's slot 1.
    auto buffer = std::make_unique<FakeSoundBuffer>();
    FakeSoundBuffer* previous = buffer.get();
    sounds.buffers[3] = std::move(buffer);
    animation.soundSlot = 3;
    animation.soundCue = false;

    play(std::nullopt, 1);
    EXPECT_EQ(model.activeCamera, 1);
    EXPECT_EQ(previous->stops, 1);
    EXPECT_EQ(previous->rewinds, 1);
    EXPECT_EQ(animation.soundSlot, 1);
    EXPECT_TRUE(animation.soundCue);

    // The camera lookup for "missing" fails, yet the sound still moves on to action 2's slot.
    play(std::nullopt, 2);
    EXPECT_EQ(model.activeCamera, 1) << "an unknown camera changes nothing";
    EXPECT_EQ(animation.soundSlot, 2);
}

TEST_F(ActionPlayerTest, QuietStopsTheOldSoundAndCuesNone) {
    viewer.settingsBlock.quiet = true;
    auto buffer = std::make_unique<FakeSoundBuffer>();
    FakeSoundBuffer* previous = buffer.get();
    sounds.buffers[3] = std::move(buffer);
    animation.soundSlot = 3;
    animation.soundCue = false;
    // In quiet mode the previous sound is still stopped and rewound. The slot stays 3 and no cue
    // is set, so action 4's sound is never queued.
    play(std::nullopt, 4);
    EXPECT_EQ(previous->stops, 1);
    EXPECT_EQ(previous->rewinds, 1);
    EXPECT_EQ(previous->plays, 0);
    EXPECT_EQ(animation.soundSlot, 3);
    EXPECT_FALSE(animation.soundCue);
}

TEST_F(ActionPlayerTest, GreetingShowsOnceThenMessagesWaitForItsTime) {
    viewer.pending = "Welcome";
    viewer.pendingSeconds = 5;
    // As the time test below shows, the second field is the display time and the third the hour,
    // with -1 meaning any hour. The scripted 10 makes every draw choose the action message.
    animation.actions[0].messages.push_back(MessageEntry{-1, 4, -1, "idle talk"});
    platform.random.script = {10};  // every draw: an action message
    platform.clock.now = 10'000;

    // The greeting takes the whole first call. It stays up for pendingSeconds 5 from 10'000,
    // giving an expiry of 15'000. playCalls counts the call even though no action's play count
    // changes.
    EXPECT_EQ(play("randomaction", 0), -1) << "the clock stays where it is";
    EXPECT_EQ(shown(), std::vector<std::string>{"Welcome"});
    EXPECT_EQ(viewer.expiry, 15'000u);
    EXPECT_TRUE(viewer.pending.empty());
    EXPECT_EQ(animation.playCalls, 1);

    platform.clock.now = 11'000;
    // Until the greeting has expired, action 0 plays but messages stay disallowed.
    EXPECT_EQ(play("randomaction", 0), 0);
    EXPECT_FALSE(animation.messagesAllowed);
    platform.clock.now = 15'000;
    play("randomaction", 0);
    EXPECT_FALSE(animation.messagesAllowed) << "not yet earlier than now";
    platform.clock.now = 15'001;
    play("randomaction", 0);
    EXPECT_TRUE(animation.messagesAllowed);
    EXPECT_EQ(shown().size(), 1u) << "nothing is said in the call that allows messages";

    // Only the call after the one that allowed messages shows the action message.
    play("randomaction", 0);
    EXPECT_EQ(shown(), (std::vector<std::string>{"Welcome", "idle talk"}));
    EXPECT_TRUE(animation.messagesAllowed);
}

TEST_F(ActionPlayerTest, ActionMessagesFitTheHourAndTellTheTime) {
    auto& messages = animation.actions[2].messages;
    messages.push_back(MessageEntry{-1, 5, 23, "late"});
    messages.push_back(MessageEntry{-1, 5, -1, "It is HH:MM."});
    messages.push_back(MessageEntry{-1, 5, 9, "morning"});
    // The scripted draw of 1 chooses among only the messages that fit the current hour.
    platform.random.script = {1};

    platform.wallClock.time = {22, 59};
    player.showActionMessage(2);  // only "It is HH:MM." fits
    platform.wallClock.time = {9, 5};
    player.showActionMessage(2);  // two fit; draw 1 picks the second of them
    platform.wallClock.time = {23, 0};
    player.showActionMessage(2);
    // HH and MM are filled in from the wall clock with two digits each. The display time is taken
    // from the chosen entry.
    EXPECT_EQ(shown(), (std::vector<std::string>{"It is 22:59.", "morning", "It is 23:00."}));
    EXPECT_EQ(balloon.displayTime(), 5);

    // An open menu, an action index outside the table and an action without messages each show
    // nothing. The message list itself is left as it was.
    viewer.menuOpen = true;
    player.showActionMessage(2);
    viewer.menuOpen = false;
    player.showActionMessage(-1);
    player.showActionMessage(5000);
    player.showActionMessage(3);  // no messages
    EXPECT_EQ(shown().size(), 3u);
    EXPECT_TRUE(animation.actions[2].messages.size() == 3) << "the list is not changed";
}

TEST(MessageClockTextTest, ReplacesHourAndMinutePairsLeftToRight) {
    const platform::LocalTime time{9, 5};
    struct Case {
        const char* text;
        const char* expected;
    };
    // Each HH pair becomes the two-digit hour and each MM pair the two-digit minute, scanning left
    // to right. So "HHH" keeps its last H, and lowercase letters are left alone. A lead byte such
    // as \x83 takes the next byte with it as one character, so no pair can start on that second
    // byte.
    const Case cases[] = {
        {"HH:MM", "09:05"},
        {"HHH", "09H"},
        {"MMMM", "0505"},
        {"H H M", "H H M"},
        {"hh:mm", "hh:mm"},
        {"\x83HH", "\x83HH"},  // "\x83H" is one character; then a lone H
        {"\x83\x41HH",
         "\x83\x41"
         "09"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(replaceClockFields(c.text, time), c.expected) << c.text;
    }
    EXPECT_EQ(replaceClockFields("HH:MM", {23, 59}), "23:59");
}

TEST_F(ActionPlayerTest, FeedItemsShowTitleDescriptionAndLink) {
    feed.records = {{"Channel", "about", "http://example.com/"},
                    {"One", "first item", "http://example.com/1"},
                    {"Two", std::string(100, 'd'), "http://example.com/2"},
                    {"Three", "third item", "http://example.com/3"}};
    animation.messagesAllowed = true;
    platform.random.script = {80, 30, 1};  // feed, item draw, item 1 + 1
    play(std::nullopt, 1);
    // The item draw lands on record 2. A 3-character title and a 100-character description give a
    // display time of (3 + 100) / 5 = 20.
    EXPECT_EQ(balloon.titleText(), "Two");
    EXPECT_EQ(balloon.linkText(), "http://example.com/2");
    EXPECT_EQ(balloon.displayTime(), (3 + 100) / 5);
    ASSERT_EQ(shown().size(), 1u);

    // Short texts stay 10 seconds; two records: always item 1, no draw.
    feed.records.resize(2);
    // nextMessageTime is reset so the next call may show a message again.
    animation.nextMessageTime = 0;
    platform.random.script = {80, 30};
    platform.random.position = 0;
    play(std::nullopt, 1);
    EXPECT_EQ(balloon.titleText(), "One");
    EXPECT_EQ(balloon.displayTime(), 10);
    // Only the two scripted draws are used: with a single item besides the channel, no item draw
    // is made.
    EXPECT_EQ(platform.random.position, 2u);

    // Only the channel: nothing to show.
    feed.records.resize(1);
    animation.nextMessageTime = 0;
    platform.random.position = 0;
    play(std::nullopt, 1);
    EXPECT_EQ(shown().size(), 2u);
}

TEST_F(ActionPlayerTest, FeedNeedsTheMenuClosedAndTheSecondDraw) {
    feed.records = {{"Channel", "", ""}, {"One", "first item", "http://example.com/1"}};
    animation.messagesAllowed = true;
    viewer.menuOpen = true;
    platform.random.script = {80, 30};
    play(std::nullopt, 1);
    // The first draw still happens while the menu is open, and nothing is shown.
    EXPECT_EQ(platform.random.position, 1u) << "no second draw while the menu is open";
    EXPECT_TRUE(shown().empty());

    viewer.menuOpen = false;
    animation.nextMessageTime = 0;
    // A second draw of 61 does not choose the feed, whereas 30 did, so nothing shows.
    platform.random.script = {80, 61};
    platform.random.position = 0;
    play(std::nullopt, 1);
    EXPECT_TRUE(shown().empty());

    // Without a feed, the same draws that chose the feed before show nothing.
    player.setFeed(nullptr);
    animation.nextMessageTime = 0;
    platform.random.script = {80, 30};
    platform.random.position = 0;
    play(std::nullopt, 1);
    EXPECT_TRUE(shown().empty());
}

TEST_F(ActionPlayerTest, RandomMessagesWaitForTheirInterval) {
    animation.actions[1].messages.push_back(MessageEntry{-1, 3, -1, "hi"});
    animation.messagesAllowed = true;
    animation.messageMin = 30;
    animation.messageMax = 40;
    platform.random.script = {7, 10};  // interval draw, then action message
    const std::int64_t start = platform.wallClock.seconds;
    play(std::nullopt, 1);
    // The interval draw of 7 plus messageMin 30 puts the next message 37 seconds after the first
    // call.
    EXPECT_EQ(animation.nextMessageTime, start + 37);
    platform.wallClock.seconds = start + 36;
    play(std::nullopt, 1);
    // The first call already showed "hi". At 36 seconds no second message appears, and at 37 one
    // does.
    EXPECT_EQ(shown().size(), 1u);
    platform.wallClock.seconds = start + 37;
    play(std::nullopt, 1);
    EXPECT_EQ(shown().size(), 2u);
}

TEST_F(ActionPlayerTest, OpeningActionIs99WhenItHasFrames) {
    struct Case {
        std::int32_t action0End;
        std::int32_t action99End;
        std::int32_t started;  // -1: nothing, not even a call
    };
    // Action 99 opens when its end frame is set; otherwise action 0 does. When action 0's end
    // frame is not positive, nothing starts and playCalls stays the same.
    const Case cases[] = {{11, 20, 99}, {11, 0, 0}, {0, 20, -1}, {-5, 20, -1}};
    for (const auto& c : cases) {
        animation.actions[0].endFrame = c.action0End;
        animation.actions[99].startFrame = 1;
        animation.actions[99].endFrame = c.action99End;
        const std::int32_t calls = animation.playCalls;
        const std::int32_t before0 = animation.actions[0].playCount;
        const std::int32_t before99 = animation.actions[99].playCount;
        player.startOpeningAction();
        const std::int32_t started = animation.actions[99].playCount != before99 ? 99
                                     : animation.actions[0].playCount != before0 ? 0
                                                                                 : -1;
        EXPECT_EQ(started, c.started) << c.action0End << " " << c.action99End;
        EXPECT_EQ(animation.playCalls, calls + (c.started >= 0 ? 1 : 0));
    }
}

// At the first start with a greeting, the greeting used the only call: the
// opening action never started and the first frame was the timeline's last.
TEST_F(ActionPlayerTest, OpeningActionStartsTogetherWithTheGreeting) {
    for (const std::int32_t action99End : {20, 0}) {
        SCOPED_TRACE(action99End);
        const std::int32_t opening = action99End > 0 ? 99 : 0;
        animation.actions[99].startFrame = 12;
        animation.actions[99].endFrame = action99End;
        // As a load leaves the clock: the whole timeline, started long ago.
        animation.startFrame = 0;
        animation.endFrame = 999;
        animation.resetClock(0);
        viewer.pending = "Welcome";
        viewer.pendingSeconds = 5;
        platform.clock.now = 10'000;
        windows.state.pictures.clear();
        const std::int32_t before = animation.actions[static_cast<std::size_t>(opening)].playCount;

        // The greeting and the opening action must both come out of this single call.
        player.startOpeningAction();
        EXPECT_EQ(shown(), std::vector<std::string>{"Welcome"});
        EXPECT_TRUE(viewer.pending.empty());
        EXPECT_EQ(animation.actions[static_cast<std::size_t>(opening)].playCount, before + 1);
        const std::int32_t start = animation.actions[static_cast<std::size_t>(opening)].startFrame;
        // updateClock at the same instant must land on the opening action's start frame: 12 for
        // action 99, or 1 for action 0 as the fixture defines it. The clock's end frame must also
        // be the opening action's, not the 999 the load left behind.
        animation.updateClock(platform.clock.now);
        EXPECT_EQ(animation.integerFrame(), start) << "the first frame drawn";
        EXPECT_EQ(animation.endFrame,
                  animation.actions[static_cast<std::size_t>(opening)].endFrame);
    }
}

}  // namespace
}  // namespace plimbo
