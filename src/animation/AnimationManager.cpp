#include "animation/AnimationManager.h"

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
    // Restarted while paused (an action started while time is stopped): the
    // clock stands at the new start until resumed, and the pause counts
    // from now. With a pause start of 0 the resume would add the whole
    // time since 0 and the stretch would jump to its end.
    pauseStart = paused ? nowMs : 0;
}

void AnimationManager::pauseClock(std::uint32_t nowMs) {
    paused = true;
    pauseStart = nowMs;
}

void AnimationManager::resumeClock(std::uint32_t nowMs) {
    paused = false;
    pausedTotal += nowMs - pauseStart;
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
