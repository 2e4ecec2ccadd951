#include "animation/AnimationManager.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "scene/FrameNumber.h"

namespace plimbo {

AnimationManager::AnimationManager() : actions(kActionCount), generator(kGeneratorSize, 0) {}

void AnimationManager::updateClock(std::uint32_t nowMs) {
    elapsed = (paused ? pauseStart : nowMs) - startStamp - pausedTotal;
    frame = static_cast<double>(elapsed) / kFrameMilliseconds + startFrame;
    // elapsed is below 2^32, so frame + 0.5 fits a 64-bit integer.
    const auto rounded = static_cast<std::int64_t>(frame + 0.5);
    if (rounded > endFrame) {
        frame = endFrame;
    } else if (rounded < startFrame) {
        frame = startFrame;
    }
}

bool AnimationManager::startAction(std::int32_t index, std::uint32_t nowMs) {
    if (index < 0 || static_cast<std::size_t>(index) >= actions.size()) {
        return false;
    }
    ActionRecord& action = actions[static_cast<std::size_t>(index)];
    ++action.playCount;
    startFrame = action.startFrame;
    endFrame = action.endFrame;
    frame = startFrame;
    resetClock(nowMs);
    return true;
}

void AnimationManager::resetClock(std::uint32_t nowMs) {
    startStamp = nowMs;
    pausedTotal = 0;
    // A clock restarted while time stands still stays still: its pause begins
    // now, not at stamp 0, so resuming does not count a pause that never was.
    pauseStart = paused ? nowMs : 0;
}

void AnimationManager::pauseClock(std::uint32_t nowMs) {
    if (paused) {
        return;  // stopping twice keeps the first stop's moment
    }
    paused = true;
    pauseStart = nowMs;
}

void AnimationManager::resumeClock(std::uint32_t nowMs) {
    const double shown = frame;
    if (paused) {
        pausedTotal += nowMs - pauseStart;
    }
    paused = false;
    updateClock(nowMs);
    if (roundFrame(frame) != roundFrame(shown)) {
        // The frame on screen was moved while time stood still (rewound,
        // stepped, or another action started): time goes on from there.
        const double offset = std::max(0.0, shown - startFrame) * kFrameMilliseconds;
        startStamp = nowMs - static_cast<std::uint32_t>(std::llround(offset));
        pausedTotal = 0;
        updateClock(nowMs);
    }
}

std::int32_t AnimationManager::integerFrame() const {
    return roundFrame(frame);
}

std::int32_t AnimationManager::findActionByName(std::string_view text) const {
    for (std::size_t i = 0; i < actions.size(); ++i) {
        if (actions[i].name == text) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

void AnimationManager::applyDownloadedActions() {
    for (const DownloadedAction& downloaded : downloadedActions) {
        if (downloaded.key < 0) {
            continue;
        }
        ActionRecord record;
        record.name = downloaded.name;
        record.startFrame = downloaded.startFrame;
        record.endFrame = downloaded.endFrame;
        if (static_cast<std::size_t>(downloaded.key) < actions.size()) {
            actions[static_cast<std::size_t>(downloaded.key)] = std::move(record);
        } else {
            actions.push_back(std::move(record));
        }
    }
}

void AnimationManager::seedGenerator(std::int32_t seconds) {
    for (std::size_t i = 0; i < 2 && i < generator.size(); ++i) {
        generator[i] = seconds;
    }
}

}  // namespace plimbo
