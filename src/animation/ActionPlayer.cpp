/*
 * Decides, on each main-loop call or click, which stretch of the character's timeline plays and
 * what the balloon says. playAction first looks for a "message.xml" sequence (chooseSequence,
 * findSequence). Without one, it shows a pending greeting and returns, or it settles the action
 * number (chooseAction, pickRandomAction) and starts that action with its camera and sound
 * (startChosenAction). speak then picks the balloon text. The AnimationManager fields idleCount,
 * idleLimit, lastRandom, messagesAllowed and nextMessageTime carry state from call to call, and
 * every random choice goes through draw.
 */
#include "animation/ActionPlayer.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "animation/AnimationManager.h"
#include "animation/FeedItems.h"
#include "animation/MessageClockText.h"
#include "balloon/CTextMessageWin.h"
#include "data/TokenCursor.h"
#include "scene/CharacterModel.h"
#include "sound/SoundBank.h"
#include "viewer/PlimboViewerIF.h"
#include "xml/MyXML.h"
#include "xml/XmlLookup.h"

namespace plimbo {
namespace {

// Keeps the register state to its low 15 bits after each shift.
constexpr std::uint32_t kShiftRegisterMask = 0x7FFF;
// Sound slots above this are treated as "no sound" by chooseAction and startChosenAction.
constexpr std::uint32_t kHighestSoundSlot = kSoundSlotCount - 1;

// The leading decimal integer of an attribute, read like atoi (white space,
// sign, digits, the rest ignored); 0 when the attribute is missing. Values
// beyond the 32-bit range stop at its ends.
std::int32_t attributeInteger(const MyXML* node, std::string_view name) {
    const char* text = attributeValue(name, node);
    return text != nullptr ? leadingInteger(text) : 0;
}

// Saturates instead of wrapping: 3000000000 gives 2147483647.
std::int32_t clampToInt32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

bool isValidAction(const AnimationManager& animation, std::int32_t action) {
    return action >= 0 && static_cast<std::size_t>(action) < animation.actions.size();
}

// Compares stamps on the wrapping 32-bit clock by their signed difference, so the order holds
// across the wrap: stamp 0xFFFFFFF0 against now 0x10 gives -32, earlier.
bool isEarlierThan(std::uint32_t stamp, std::uint32_t now) {
    return static_cast<std::int32_t>(stamp - now) < 0;
}

}  // namespace

// A value from 0 to modulus - 1; every caller passes a modulus of 1 or more.
int ActionPlayer::draw(std::int64_t modulus) {
    return static_cast<int>(services_.random.next() % modulus);
}

void ActionPlayer::playAction(std::optional<std::string_view> nodeName, std::int32_t action,
                              std::optional<std::string_view> pickName) {
    AnimationManager& animation = viewer_.animationManager();
    // Counted on every call, including greeting-only calls and sequence calls that start no
    // action.
    ++animation.playCalls;

    const MyXML* sequence = chooseSequence(nodeName, pickName);
    if (sequence != nullptr) {
        // A sequence sets the stretch itself and restarts the clock without startAction, so no
        // play count, camera or sound change follows.
        animation.startFrame = attributeInteger(sequence, "start");
        animation.endFrame = attributeInteger(sequence, "end");
        animation.frame = animation.startFrame;
        animation.resetClock(services_.clock.nowMs());
    } else {
        if (!viewer_.pendingMessage().empty()) {
            // The greeting comes before anything else. The clock stays at its
            // end, so the next frame's call carries on with the action.
            const std::int32_t seconds = viewer_.pendingMessageSeconds();
            // Clamped so a negative time shows nothing extra and a huge one cannot overflow the
            // millisecond sum.
            const std::int64_t durationMs = std::clamp<std::int64_t>(
                std::int64_t{seconds} * 1000, 0, std::numeric_limits<std::int32_t>::max());
            viewer_.setMessageExpiry(services_.clock.nowMs() +
                                     static_cast<std::uint32_t>(durationMs));
            // Copied before clearPendingMessage so the text shown is not the one being cleared.
            const std::string greeting = viewer_.pendingMessage();
            showInBalloon(greeting, seconds);
            viewer_.clearPendingMessage();
            // Returns before speak, so the greeting is the only balloon text this call; speak's
            // messagesAllowed check then holds other text back until the expiry passes.
            return;
        }
        action = chooseAction(action);
        startChosenAction(action);
    }
    speak(sequence, action, pickName.has_value());
}

const MyXML* ActionPlayer::chooseSequence(std::optional<std::string_view> nodeName,
                                          std::optional<std::string_view> pickName) {
    const MyXML* root = &viewer_.animationManager().messageTree;
    if (nodeName.has_value()) {
        const MyXML* list = findNode(root, *nodeName);
        if (list != nullptr && !list->children().empty()) {
            const auto& entries = list->children();
            // Picks one child of the list at random; its "name" attribute then selects the
            // sequence, and a child without a name yields no sequence and no fallback to pickName.
            const MyXML* entry =
                entries[static_cast<std::size_t>(draw(static_cast<std::int64_t>(entries.size())))]
                    .get();
            const char* name = attributeValue("name", entry);
            return name != nullptr ? findSequence("name", name) : nullptr;
        }
    }
    // Reached also when nodeName names no list or an empty one.
    return pickName.has_value() ? findSequence("pick", *pickName) : nullptr;
}

const MyXML* ActionPlayer::findSequence(std::string_view attribute, std::string_view value) const {
    const MyXML* plimbo = findNode(&viewer_.animationManager().messageTree, "plimbo");
    if (plimbo == nullptr) {
        return nullptr;
    }
    for (const auto& child : plimbo->children()) {
        if (child->name() != "sequence") {
            continue;
        }
        const char* found = attributeValue(attribute, child.get());
        // Compares as strings, so the first matching sequence in document order wins.
        if (found != nullptr && value == found) {
            return child.get();
        }
    }
    return nullptr;
}

std::int32_t ActionPlayer::chooseAction(std::int32_t action) {
    AnimationManager& animation = viewer_.animationManager();
    if (action == 0) {
        // Idles until idleLimit calls have passed; randomMax below 1 turns random actions off
        // entirely.
        if (animation.randomMax < 1 || animation.idleCount < animation.idleLimit) {
            ++animation.idleCount;
        } else {
            action = pickRandomAction(animation.randomMax);
            // Undefined and downloaded actions have no sound slot (-1, which
            // is above 99 as an unsigned number) and are never chosen.
            if (!isValidAction(animation, action) ||
                static_cast<std::uint32_t>(
                    animation.actions[static_cast<std::size_t>(action)].soundSlot) >
                    kHighestSoundSlot) {
                action = 0;
            }
            // The next limit is randomTime + jitter + a draw from 0 to jitter: with 10 and 5 it
            // lies between 15 and 20 idle calls.
            const std::int64_t jitter = animation.randomJitter;
            const std::int64_t spread = jitter > 0 ? draw(jitter + 1) : 0;
            animation.idleLimit = std::max<std::int32_t>(
                1, clampToInt32(std::int64_t{animation.randomTime} + jitter + spread));
            // A failed random pick already counts as one idle call, so the next wait starts at 1.
            animation.idleCount = action == 0 ? 1 : 0;
        }
    } else {
        // An explicit action restarts the idle wait.
        animation.idleCount = 0;
    }
    if (!isValidAction(animation, action)) {
        return 0;
    }
    const ActionRecord& record = animation.actions[static_cast<std::size_t>(action)];
    // A record with no frames at all was never defined and falls back to the idle action.
    return record.startFrame == 0 && record.endFrame == 0 ? 0 : action;
}

void ActionPlayer::startChosenAction(std::int32_t action) {
    AnimationManager& animation = viewer_.animationManager();
    // chooseAction returns a valid index or 0, so this fails only when action 0 is also outside
    // the table.
    if (!animation.startAction(action, services_.clock.nowMs())) {
        return;  // only with an empty table
    }
    const ActionRecord& record = animation.actions[static_cast<std::size_t>(action)];
    if (!record.cameraName.empty()) {
        // Called for its effect on the model; the result is not used here.
        viewer_.characterModel().findCamera(record.cameraName);
    }
    SoundBank& sounds = viewer_.soundSlots();
    // Stops the previous action's sound before the new one is cued.
    if (animation.soundSlot <= static_cast<std::int32_t>(kHighestSoundSlot)) {
        stopSound(animation.soundSlot, sounds);
    }
    // When quiet, the old slot and cue stay as they were.
    if (!viewer_.settings().quiet) {
        animation.soundSlot = record.soundSlot;
        animation.soundCue = true;
    }
}

void ActionPlayer::speak(const MyXML* sequence, std::int32_t action, bool picked) {
    AnimationManager& animation = viewer_.animationManager();
    const std::uint32_t now = services_.clock.nowMs();
    // After a greeting, nothing is said until its expiry passes; the call that lifts the block
    // still says nothing.
    if (!animation.messagesAllowed) {
        const std::uint32_t expiry = viewer_.messageExpiry();
        if (expiry == 0 || isEarlierThan(expiry, now)) {
            animation.messagesAllowed = true;
        }
        return;
    }
    CTextMessageWin& balloon = viewer_.balloon();
    if (sequence != nullptr) {
        // A running sequence continues unless this call came from a pick, which always restarts
        // it.
        if (!(balloon.isSequenceRunning() && !picked)) {
            balloon.startSequence(sequence);
        }
        // Advances to the sequence's next message only once the current one has run out.
        if (balloon.hasExpired()) {
            balloon.show();
            balloon.render(BalloonRender::Layout);
            balloon.render(BalloonRender::Paint);
        }
        return;
    }

    const std::int64_t seconds = services_.wallClock.secondsSinceEpoch();
    if (seconds < animation.nextMessageTime) {
        return;
    }
    const std::int64_t spread = std::int64_t{animation.messageMax} - animation.messageMin;
    // With messageMin 60 and messageMax 90 the next message comes 60 to 90 seconds later; if max
    // is not above min, exactly min.
    animation.nextMessageTime =
        seconds + animation.messageMin + (spread > 0 ? draw(spread + 1) : 0);
    // draw(101) gives 0 to 100: 50 of the 101 values lead to the feed branch, and 61 of 101 of
    // those show an item; the rest show an action message.
    if (draw(101) > 50) {
        if (!viewer_.isMenuOpen() && draw(101) <= 60) {
            showFeedItem();
        }
    } else {
        showActionMessage(action);
    }
}

void ActionPlayer::showFeedItem() {
    if (feed_ == nullptr) {
        return;
    }
    const std::size_t count = feed_->feedRecordCount();
    // Record 0 is the channel; items are 1 to count - 1.
    const std::size_t item =
        count >= 3 ? static_cast<std::size_t>(draw(static_cast<std::int64_t>(count - 1))) + 1 : 1;
    const std::string* description = feed_->feedItemField(item, 2);
    if (description == nullptr) {
        return;
    }
    const std::string* title = feed_->feedItemField(item, 1);
    const std::string* link = feed_->feedItemField(item, 3);
    const std::size_t length = (title != nullptr ? title->size() : 0) + description->size();
    // One second per five bytes of title and description, at least kMinimumFeedSeconds: 200 bytes
    // give 40 seconds.
    const std::int32_t seconds = clampToInt32(
        std::max<std::int64_t>(kMinimumFeedSeconds, static_cast<std::int64_t>(length / 5)));
    CTextMessageWin& balloon = viewer_.balloon();
    balloon.show(link != nullptr ? std::optional<std::string_view>(*link) : std::nullopt,
                 *description, seconds,
                 title != nullptr ? std::optional<std::string_view>(*title) : std::nullopt);
    balloon.render(BalloonRender::Layout);
    balloon.render(BalloonRender::Paint);
}

void ActionPlayer::showActionMessage(std::int32_t action) {
    if (viewer_.isMenuOpen()) {
        return;
    }
    const AnimationManager& animation = viewer_.animationManager();
    if (!isValidAction(animation, action)) {
        return;
    }
    const platform::LocalTime time = services_.wallClock.localTime();
    std::vector<const MessageEntry*> eligible;
    for (const MessageEntry& message :
         animation.actions[static_cast<std::size_t>(action)].messages) {
        // Hour -1 marks a message valid at any hour.
        if (message.hour == -1 || message.hour == time.hour) {
            eligible.push_back(&message);
        }
    }
    if (eligible.empty()) {
        return;
    }
    const std::size_t chosen =
        eligible.size() >= 2
            ? static_cast<std::size_t>(draw(static_cast<std::int64_t>(eligible.size())))
            : 0;
    const MessageEntry& message = *eligible[chosen];
    // The hour and minute in the text come from the same local time used for the filter.
    showInBalloon(replaceClockFields(message.text, time), message.seconds);
}

void ActionPlayer::showInBalloon(std::string_view text, std::int32_t seconds) {
    CTextMessageWin& balloon = viewer_.balloon();
    // Plain messages carry no link and no title.
    balloon.show(std::nullopt, text, seconds, std::nullopt);
    balloon.render(BalloonRender::Layout);
    balloon.render(BalloonRender::Paint);
}

std::int32_t ActionPlayer::pickRandomAction(std::int32_t m) {
    if (m < 1) {
        return 0;
    }
    AnimationManager& animation = viewer_.animationManager();
    for (int attempt = 0; attempt < kRandomActionTries; ++attempt) {
        std::uint32_t value = 0;
        // With no generator entries, value stays 0 and every draw gives 1, so after the first call
        // the loop exhausts its tries and repeats 1.
        if (!animation.generator.empty()) {
            auto state = static_cast<std::uint32_t>(animation.generator.front());
            // Shifts left and feeds back bits 8 and 3: state 8 gives 16 ^ 0 ^ 1 = 17.
            state = ((state * 2) ^ ((state >> 8) & 1) ^ ((state >> 3) & 1)) & kShiftRegisterMask;
            // Zero is the register's one fixed point: it would give action 1
            // for ever. Step out of it onto the long cycle instead.
            if (state == 0) {
                state = 1;
            }
            animation.generator.front() = static_cast<std::int32_t>(state);
            value = state;
        }
        // Maps the state into 1..m: state 17 with m 3 gives 17 % 3 + 1 = 3.
        const auto candidate = static_cast<std::int32_t>(value % static_cast<std::uint32_t>(m)) + 1;
        if (candidate != animation.lastRandom) {
            animation.lastRandom = candidate;
            return candidate;
        }
    }
    // After kRandomActionTries repeats of the last value, that value is accepted.
    return animation.lastRandom;
}

void ActionPlayer::startOpeningAction() {
    const AnimationManager& animation = viewer_.animationManager();
    if (!animation.hasIdleLoop()) {
        return;
    }
    const bool hasOpening = static_cast<std::size_t>(kOpeningAction) < animation.actions.size() &&
                            animation.actions[kOpeningAction].endFrame > 0;
    const std::int32_t opening = hasOpening ? kOpeningAction : 0;
    // Read before the call, because playAction clears the pending greeting.
    const bool greets = !viewer_.pendingMessage().empty();
    playAction(std::nullopt, opening, std::nullopt);
    if (greets) {
        // The greeting took that call without starting anything; the opening
        // action still starts with this window, not after whatever stretch
        // the clock happened to hold.
        playAction(std::nullopt, opening, std::nullopt);
    }
}

}  // namespace plimbo
