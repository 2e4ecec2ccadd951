// The head tracker: connects the Wii Remote with its infrared camera on,
// copies the four infrared dots once per frame, and turns two of them (LEDs
// worn on the user's head) into the head position for the head-tracked view.
#pragma once

#include <array>
#include <cstddef>

#include "platform/MessageBox.h"
#include "platform/WiimoteTransport.h"
#include "viewer/ViewerSettings.h"
#include "wii/WiiRemoteControlParamIF.h"
#include "wii/WiimoteDevice.h"
#include "wii/WiimoteTimer.h"

namespace plimbo {

// Main thread only; the remote's own threads stay inside WiimoteDevice.
class WiiRemoteControl final : public WiiRemoteControlParamIF {
  public:
    static constexpr std::size_t NumDots = 4;

    // One infrared dot in camera pixels (1024 x 768 image). The overlay of
    // the head-tracked view draws found dots at (x, y) / 10 with half-width
    // 2 * size.
    struct Dot {
        int x = 0;
        int y = 0;
        int size = 0;
        bool found = false;
    };

    enum class ConnectResult { Connected, RemoteNotFound };

    explicit WiiRemoteControl(platform::WiimoteTransport& transport,
                              WiimoteTimer& timer = WiimoteTimer::system());
    // Disconnects the remote when connected.
    ~WiiRemoteControl();
    WiiRemoteControl(const WiiRemoteControl&) = delete;
    WiiRemoteControl& operator=(const WiiRemoteControl&) = delete;

    // Connects the first remote, lights LED 1 alone and selects report mode
    // 0x33 (buttons, acceleration, extended infrared) with the camera on.
    ConnectResult connect();
    // connect(), and when no remote answers shows notFoundMessage(). Returns
    // whether tracking is on; the caller stores that in the headTracking
    // setting (without saving it) and in the menu's check mark.
    bool connectOrWarn(platform::MessageBoxService& messageBox);
    // Disconnects the remote when connected and clears `connected`.
    void disconnect();
    // Connected and in infrared mode (set by connect, cleared by disconnect).
    bool connected() const { return connected_; }

    // The box shown when no remote answers: no owner, above every window.
    static platform::MessageBoxRequest notFoundMessage();

    // Hands the five measurements of the settings over, in slot order 5 to 9.
    void applySettings(const ViewerSettings& settings);

    // False when not connected. Otherwise takes the driver's snapshot; when
    // something changed, copies each dot's found flag and, for found dots,
    // raw x, raw y and size. Dots not found keep their last coordinates.
    bool poll();
    // Copies dot `indexDot` (below NumDots) and returns its found flag.
    bool dotAt(std::size_t indexDot, Dot& dot) const;
    // True only when exactly two dots are found; copies them in index order.
    bool twoDots(std::array<Dot, 2>& out) const;
    // The head position in units of the picture's height, from the two found
    // dots: x to the right, y up, z away from the screen. False (outputs
    // untouched) unless twoDots succeeds.
    bool headPosition(float& x, float& y, float& z) const;

    float heightDisplay() const override { return heightDisplay_; }
    float distanceLeds() const override { return distanceLeds_; }
    float distanceHeight() const override { return distanceHeight_; }
    float distanceDepth() const override { return distanceDepth_; }
    float angle() const override { return angle_; }
    void setHeightDisplay(float value) override { heightDisplay_ = value; }
    void setDistanceLeds(float value) override { distanceLeds_ = value; }
    void setDistanceHeight(float value) override { distanceHeight_ = value; }
    void setDistanceDepth(float value) override { distanceDepth_ = value; }
    void setAngle(float value) override { angle_ = value; }

    WiimoteDevice& remote() { return remote_; }
    const WiimoteDevice& remote() const { return remote_; }

  private:
    bool connected_ = false;
    WiimoteDevice remote_;
    std::array<Dot, NumDots> dots_{};
    float heightDisplay_ = 165.0f;
    float distanceLeds_ = 135.0f;
    float distanceHeight_ = 200.0f;
    float distanceDepth_ = 600.0f;
    float angle_ = 30.0f;
};

}  // namespace plimbo
