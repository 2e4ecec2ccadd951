// What one rendered frame reaches besides the scene state: the mouse state,
// the user's settings, and the services the viewer plugs in. Every pointer
// may be null: no head tracker, no sounds, no action player, no mouse
// follow, no window to present to.
#pragma once

#include "platform/FramePresenter.h"
#include "render/ActionPlayerIF.h"
#include "render/HeadTrackerIF.h"
#include "render/MouseFollowIF.h"
#include "sound/SoundBank.h"
#include "viewer/MouseState.h"
#include "viewer/ViewerSettings.h"

namespace plimbo {

struct FrameServices {
    MouseState& mouse;
    const ViewerSettings& settings;
    HeadTrackerIF* headTracker = nullptr;
    SoundBank* sounds = nullptr;
    ActionPlayerIF* actionPlayer = nullptr;
    MouseFollowIF* mouseFollow = nullptr;
    platform::FramePresenter* presenter = nullptr;

    // Whether the character turns after the mouse pointer this frame.
    bool followsMouse() const { return settings.mouseChase && mouseFollow != nullptr; }
};

}  // namespace plimbo
