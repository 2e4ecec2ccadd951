// The renderer's way into the action player: a right click on a pick proxy
// whose picking name names an action plays that action. The player itself
// lives with the animation code; the renderer only sees this call.
#pragma once

#include <cstdint>

namespace plimbo {

class ActionPlayerIF {
  public:
    virtual ~ActionPlayerIF() = default;

    // Plays action `actionIndex`. `nodeName` names a node of the message
    // tree to choose a sequence from, `pickName` the clicked mesh for a
    // sequence picked by it; either may be null (the renderer passes no
    // node name). Both are code page 932 text, valid only during the call.
    virtual void playAction(const char* nodeName, std::int32_t actionIndex,
                            const char* pickName) = 0;
};

}  // namespace plimbo
