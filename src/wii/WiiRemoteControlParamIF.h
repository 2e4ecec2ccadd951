// The five physical measurements of the head-tracking set-up, as the settings
// dialog and the start-up code reach them in the head tracker. Lengths in
// millimetres, the angle in degrees.
#pragma once

namespace plimbo {

class WiiRemoteControlParamIF {
  public:
    virtual float heightDisplay() const = 0;          // 0: visible height of the monitor's picture
    virtual float distanceLeds() const = 0;           // 1: between the two LEDs
    virtual float distanceHeight() const = 0;         // 2: remote below/above the screen's centre
    virtual float distanceDepth() const = 0;          // 3: remote in front of the screen
    virtual float angle() const = 0;                  // 4: the remote's tilt
    virtual void setHeightDisplay(float value) = 0;   // 5
    virtual void setDistanceLeds(float value) = 0;    // 6
    virtual void setDistanceHeight(float value) = 0;  // 7
    virtual void setDistanceDepth(float value) = 0;   // 8
    virtual void setAngle(float value) = 0;           // 9

  protected:
    // Not owned through this interface; keeps the table to the ten slots.
    ~WiiRemoteControlParamIF() = default;
};

}  // namespace plimbo
