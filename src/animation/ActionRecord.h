// One entry of the action table: a stretch of the character's timeline with
// its name (matched against picking names), camera, sound and balloon
// messages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scene/MessageEntry.h"

namespace plimbo {

struct ActionRecord {
    std::int32_t number = -1;  // -1 while no "anim" line defined the action
    std::string name;
    std::string cameraName;       // camera made active when the action starts; empty for none
    std::string soundFile;        // kept for reference
    std::int32_t soundSlot = -1;  // -1 for none; check against the slot count before use
    std::int32_t startFrame = 0;
    std::int32_t endFrame = 0;
    bool flag = false;  // stored only
    std::vector<MessageEntry> messages;
    std::int32_t playCount = 0;
};

}  // namespace plimbo
