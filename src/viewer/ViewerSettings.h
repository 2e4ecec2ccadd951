// The user's persistent choices, with their defaults. Saved under the
// settings key "Software\Plimbo"; the value name of each field is given
// beside it. lastMailCount is not saved.
#pragma once

#include <cstdint>

namespace plimbo {

struct ViewerSettings {
    bool quiet = false;                 // "nosound"
    bool mouseChase = false;            // "mouse_trace"
    bool headTracking = false;          // "track_head_by_wiimote"
    bool translucent = false;           // "alpha"
    bool topMost = false;               // "top_most"
    bool noConnect = false;             // "no_connect"
    std::int32_t winX = 0;              // "winx"
    std::int32_t winY = 0;              // "winy"
    std::int32_t antialiasSamples = 4;  // "factor_aa"
    std::int32_t sizeFactor = 10;       // "factor_size", tenths of the scale; 0 fits the screen
    float wiiDistanceHeight = 200.0f;   // "distance_height_wiimote", mm
    float wiiDistanceDepth = 600.0f;    // "distance_depth_wiimote", mm
    float wiiAngle = 30.0f;             // "angle_wiimote", degrees
    float wiiDisplayHeight = 305.0f;    // "height_display_wiimote", mm
    float wiiLedDistance = 135.0f;      // "distance_leds_wiimote", mm
    std::int32_t rotXSaved = 0;         // "rotx", degrees
    std::int32_t rotYSaved = 0;         // "roty", degrees
    std::uint32_t lastMailCount = 110;
    // "feed_refresh_minutes": how often the feed is read again; 0 or less: never.
    std::int32_t feedRefreshMinutes = 30;

    bool operator==(const ViewerSettings&) const = default;
};

}  // namespace plimbo
