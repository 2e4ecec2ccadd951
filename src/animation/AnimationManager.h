// The action table, the animation clock that turns wall-clock milliseconds
// into the current frame (30 frames per second whatever the drawing rate),
// and the settings that steer random actions and random messages.
// Main-thread state: a feed thread must hand its actions over rather than
// call applyDownloadedActions while the player runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "animation/ActionRecord.h"
#include "animation/DownloadedAction.h"
#include "xml/MyXML.h"

namespace plimbo {

class AnimationManager {
  public:
    static constexpr std::size_t kActionCount = 1000;
    // One frame of animation time, in milliseconds.
    static constexpr double kFrameMilliseconds = 33.333333333333336;
    static constexpr std::size_t kGeneratorSize = 16;

    AnimationManager();

    // Sets frame from the wall-clock stamp nowMs (seconds * 1000 +
    // milliseconds, wrapping at 32 bits): the time since startStamp, less the
    // paused time, at 30 frames per second from startFrame, clamped to the
    // current stretch. While paused the clock stands at pauseStart.
    void updateClock(std::uint32_t nowMs);

    // Starts action index: counts the play, takes its stretch, puts the frame
    // on its start and restarts the clock. False, and nothing changes, when
    // the index is outside the table.
    bool startAction(std::int32_t index, std::uint32_t nowMs);

    // Restarts the clock at nowMs with no paused time; while paused, the
    // restarted clock stands at its start frame until resumed.
    void resetClock(std::uint32_t nowMs);

    // The clock part of stopping and resuming time: pausing freezes the frame
    // where it is (pausing again changes nothing), resuming adds the pause to
    // pausedTotal so the animation continues from that frame. When the frame
    // was set while stopped (rewound, stepped, a new action), resuming
    // continues from the frame set.
    void pauseClock(std::uint32_t nowMs);
    void resumeClock(std::uint32_t nowMs);

    // The integer frame of the current frame, trunc(frame + 0.5).
    std::int32_t integerFrame() const;

    // Action 0 is the idle loop every other action returns to; a table
    // without a usable one plays nothing by itself.
    bool hasIdleLoop() const { return !actions.empty() && actions[0].endFrame > 0; }
    // Whether integer frame f lies in the idle loop's stretch.
    bool inIdleLoop(std::int32_t f) const {
        return hasIdleLoop() && f >= actions[0].startFrame && f <= actions[0].endFrame;
    }

    // Index of the first action whose name equals text byte for byte, or -1.
    std::int32_t findActionByName(std::string_view text) const;

    // Puts every downloaded action with a key of 0 or more into the table as
    // a fresh record (name and frames only): key inside the table replaces
    // that record whole, a key beyond it appends at the end.
    void applyDownloadedActions();

    // Start-up seeding of the random-action generator: the time in seconds
    // goes into its first two entries.
    void seedGenerator(std::int32_t seconds);

    std::vector<ActionRecord> actions;  // index = action number

    // The clock.
    std::int32_t startFrame = 0;
    std::int32_t endFrame = 0;
    double frame = 0.0;
    std::uint32_t startStamp = 0;
    std::uint32_t elapsed = 0;
    bool paused = false;
    std::uint32_t pauseStart = 0;
    std::uint32_t pausedTotal = 0;

    // Drawing rate, set by the frame-rate command; the clock ignores it.
    std::int32_t frameRate = 60;
    double frameDuration = 1000.0 / 60.0;

    // Random actions.
    std::int32_t randomMax = 0;
    std::int32_t randomTime = 10;
    std::int32_t randomJitter = 5;
    std::int32_t idleCount = 0;
    std::int32_t idleLimit = 0;

    // Random messages, in seconds; nextMessageTime on the calendar clock.
    std::int32_t messageMax = 20;
    std::int32_t messageMin = 60;
    std::int64_t nextMessageTime = 0;

    bool messagesAllowed = false;
    bool soundCue = true;
    std::int32_t soundSlot = 0;  // slot of the current action's sound

    // Entry 0 is the state of the 15-bit shift register of random actions.
    std::vector<std::int32_t> generator;
    std::int32_t lastRandom = -1;

    // The root of the "message.xml" tree (sequences and the random-action
    // list), filled once at start-up and only read afterwards.
    MyXML messageTree;

    std::vector<DownloadedAction> downloadedActions;
    std::int32_t playCalls = 0;
};

}  // namespace plimbo
