// The platform services the speech balloon works with, handed to it once at
// construction. All must outlive the balloon.
#pragma once

#include "platform/BalloonTextMetrics.h"
#include "platform/BalloonWindowFactory.h"
#include "platform/Clock.h"
#include "platform/LinkOpener.h"
#include "platform/Random.h"
#include "platform/Screen.h"

namespace plimbo {

struct BalloonServices {
    const platform::Clock& clock;  // message expiry
    platform::Random& random;      // choice among a "random" element's messages
    platform::BalloonWindowFactory& windowFactory;
    const platform::BalloonTextMetrics& textMetrics;
    platform::LinkOpener& linkOpener;
    // The monitors, for the side and the bounds of the balloon on the
    // character's monitor; without them, one screen of the viewer's screen
    // size at the origin.
    const platform::Screen* screen = nullptr;
};

}  // namespace plimbo
