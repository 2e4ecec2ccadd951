/*
 * Connects one Wii Remote through WiimoteDevice and keeps its four infrared dots for the viewer.
 * connect() lights LED 1 and selects the infrared report mode. poll() is called once per frame and
 * copies the dots from the driver's snapshot into dots_. headPosition() then turns exactly two
 * found dots into a head position, using the five set-up measurements that applySettings or the
 * setters store. All calls are made from one thread; only WiimoteDevice runs threads of its own.
 */
#include "wii/WiiRemoteControl.h"

#include <cassert>
#include <cmath>

namespace plimbo {
namespace {

// Radians per camera pixel.
constexpr double kRadiansPerPixel = 0.0006871374789625406;
// The camera image's centre as the tracker takes it (not 512, 384).
constexpr double kCentreX = 508.0;
constexpr double kCentreY = 380.0;
// Pi rounded to a float, as every degree-to-radian conversion uses it.
constexpr double kPiFloat = 3.1415927410125732;

constexpr std::uint8_t kLed1 = 0x01;

struct Point {
    double x, y, z, w;
};

// Rotation about x by `degrees` (turning +y towards +z), with the angle
// converted to radians in single precision like every rotation matrix.
Point rotateX(double degrees, const Point& p) {
    // Degrees go to float, are multiplied by the float-rounded pi in double, then go back to
    // float, so the angle matches the single-precision conversion exactly.
    const auto radians =
        static_cast<float>(static_cast<double>(static_cast<float>(degrees)) * kPiFloat / 180.0);
    const double c = std::cos(static_cast<double>(radians));
    const double s = std::sin(static_cast<double>(radians));
    // Standard rotation in the y-z plane; x and w pass through unchanged.
    return {p.x, c * p.y - s * p.z, s * p.y + c * p.z, p.w};
}

}  // namespace

WiiRemoteControl::WiiRemoteControl(platform::WiimoteTransport& transport, WiimoteTimer& timer)
    : remote_(transport, timer) {}

WiiRemoteControl::~WiiRemoteControl() {
    disconnect();
}

// setLeds and setReportMode send nothing unless the device reports itself connected, so they must
// follow a successful connectFirst.
WiiRemoteControl::ConnectResult WiiRemoteControl::connect() {
    if (!remote_.connectFirst()) {
        connected_ = false;
        return ConnectResult::RemoteNotFound;
    }
    remote_.setLeds(kLed1);
    remote_.setReportMode(WiimoteDevice::kModeButtonsAccelIr);
    connected_ = true;
    return ConnectResult::Connected;
}

// Any result other than Connected shows the box, so a future failure kind would also warn.
bool WiiRemoteControl::connectOrWarn(platform::MessageBoxService& messageBox) {
    if (connect() == ConnectResult::Connected) {
        return true;
    }
    messageBox.show(notFoundMessage());
    return false;
}

void WiiRemoteControl::disconnect() {
    if (connected_) {
        remote_.disconnect();
        connected_ = false;
    }
}

// A static function, so the box can be built and checked without a remote.
platform::MessageBoxRequest WiiRemoteControl::notFoundMessage() {
    platform::MessageBoxRequest request;
    request.owner = nullptr;
    request.text = "Wii リモコンが見つかりません";
    request.caption = "Wii remote not found";
    request.buttons = platform::MessageButtons::Ok;
    request.icon = platform::MessageIcon::None;
    request.topMost = true;
    return request;
}

// Plain stores in the member fields; the order has no effect because nothing is derived until
// headPosition runs.
void WiiRemoteControl::applySettings(const ViewerSettings& settings) {
    setHeightDisplay(settings.wiiDisplayHeight);
    setDistanceLeds(settings.wiiLedDistance);
    setDistanceHeight(settings.wiiDistanceHeight);
    setDistanceDepth(settings.wiiDistanceDepth);
    setAngle(settings.wiiAngle);
}

bool WiiRemoteControl::poll() {
    if (!connected_) {
        return false;
    }
    // Connected but with no change flags, so the dots from the last change stay valid and polling
    // reports success.
    if (remote_.takeSnapshot() == 0) {
        return true;
    }
    const Infrared& infrared = remote_.state.infrared;
    for (std::size_t i = 0; i < NumDots; ++i) {
        const IrDot& source = infrared.dots[i];
        Dot& dot = dots_[i];
        dot.found = source.found;
        if (source.found) {
            dot.x = source.rawX;
            dot.y = source.rawY;
            dot.size = source.size;
        }
    }
    return true;
}

bool WiiRemoteControl::dotAt(std::size_t indexDot, Dot& dot) const {
    assert(indexDot < NumDots);
    dot = dots_[indexDot];
    return dot.found;
}

// Counts first and copies second, so three or four found dots fail rather than returning an
// arbitrary pair.
bool WiiRemoteControl::twoDots(std::array<Dot, 2>& out) const {
    std::size_t found = 0;
    for (const Dot& dot : dots_) {
        found += dot.found ? 1 : 0;
    }
    if (found != 2) {
        return false;
    }
    std::size_t next = 0;
    for (const Dot& dot : dots_) {
        if (dot.found) {
            out[next++] = dot;
        }
    }
    return true;
}

bool WiiRemoteControl::headPosition(float& x, float& y, float& z) const {
    std::array<Dot, 2> pair;
    if (!twoDots(pair)) {
        return false;
    }
    const Dot& a = pair[0];
    const Dot& b = pair[1];
    // The rounding to float at each step is part of the result: the view
    // must come out the same for the same dots on every build.
    const auto dx = static_cast<float>(a.x - b.x);
    const auto dy = static_cast<float>(a.y - b.y);
    // Worked example: dots (400,380) and (600,380) with the defaults. pointDist is 200 and
    // halfAngle is about 0.06871. tan is about 0.06882, so distance is 67.5 / 0.06882 / 165, about
    // 5.944.
    const double halfLed = distanceLeds_ * 0.5;
    const float sum = dx * dx + dy * dy;
    const auto pointDist = static_cast<float>(std::sqrt(static_cast<double>(sum)));
    const auto halfAngle = static_cast<float>(pointDist * kRadiansPerPixel * 0.5);
    const auto t = static_cast<float>(std::tan(static_cast<double>(halfAngle)));
    const auto distance = static_cast<float>(halfLed / t / heightDisplay_);

    // Continuing the example: midX is 500 and offsetX is -8, so hx is sin(-0.005497) * 5.944,
    // about -0.0327. midY equals kCentreY, so hy is 0.
    const auto midX = static_cast<float>((a.x + b.x) * 0.5);
    const auto offsetX = static_cast<float>(midX - kCentreX);
    const auto angleX = static_cast<float>(offsetX * kRadiansPerPixel);
    const auto sinX = static_cast<float>(std::sin(static_cast<double>(angleX)));
    const float hx = sinX * distance;

    const auto midY = static_cast<float>((a.y + b.y) * 0.5);
    const auto offsetY = static_cast<float>(midY - kCentreY);
    const auto angleY = static_cast<float>(offsetY * kRadiansPerPixel);
    const auto sinY = static_cast<float>(std::sin(static_cast<double>(angleY)));
    const float hy = sinY * distance;

    // Image y grows downwards, so it is negated to make y point up before the tilt is undone.
    Point p{hx, -static_cast<double>(hy), distance, 1.0};
    // Continuing the example: rotating by -30 degrees moves y to 0.5 * 5.944, about 2.972, and z
    // to 0.866 * 5.944, about 5.148.
    p = rotateX(-static_cast<double>(angle_), p);
    // The remote's offset from the screen's centre is divided by the picture height like every
    // other length. In the example, y becomes 2.972 - 1.212, about 1.760, and z becomes 5.148 +
    // 3.636, about 8.784.
    p.y += static_cast<double>(-distanceHeight_ / heightDisplay_);
    p.z += static_cast<double>(distanceDepth_ / heightDisplay_);

    x = static_cast<float>(p.x);
    y = static_cast<float>(p.y);
    z = static_cast<float>(p.z);
    return true;
}

}  // namespace plimbo
