/*
 * Runs once per frame. It counts the frames the pointer has rested, takes the pointer's offset
 * from the window centre, and sets a target yaw only on frames the pointer moved. It eases the yaw
 * a tenth of the way to that target and clamps the pitch.
 */
#include "app/FollowMouse.h"

#include <cmath>

namespace plimbo {
namespace {

constexpr double kPi = 3.1415927;

}  // namespace

void followMouse(const FollowMouseInput& input, ViewControl& view, float& rotX, float& rotY,
                 platform::Random& random) {
    const platform::ScreenPoint cursor = input.cursor;
    if (cursor.x == view.lastCursorX && cursor.y == view.lastCursorY) {
        // Saturates instead of wrapping after years of rest.
        if (view.stillCount < INT32_MAX) {
            ++view.stillCount;
        }
    } else {
        view.lastCursorX = cursor.x;
        view.lastCursorY = cursor.y;
        view.stillCount = 0;
    }

    // 64-bit sums: screen coordinates near the 32-bit limits must not overflow.
    const auto centreX = (std::int64_t{input.window.left} + input.window.right) / 2;
    const auto centreY = (std::int64_t{input.window.top} + input.window.bottom) / 2;
    const std::int64_t dx = cursor.x - centreX;
    const std::int64_t dy = cursor.y - centreY;

    float angle = 0.0f;
    // With dy 0 the angle stays 0. The angle's sign follows dx only: dx 100 with dy 100 or -100
    // both give 45.
    if (dy != 0) {
        angle = static_cast<float>(std::atan(static_cast<double>(dx) / static_cast<double>(dy)) *
                                   180.0 / kPi);
        if (dy < 0) {
            angle = -angle;
        }
    }
    // The random look-around below resets stillCount after this check, so a target it picks
    // survives the next frames.
    if (view.stillCount == 0) {
        view.targetYaw = angle;
    }

    // For example, yaw 0 towards target 45 becomes 4.5.
    rotY = static_cast<float>(rotY + (view.targetYaw - rotY) / 10);

    if (view.stillCount > kFollowRestFrames) {
        // The generator is drawn every rested frame, looking around or not.
        const bool chance = random.next() % 101 <= 5;
        if (chance && std::fabs(view.targetYaw - rotY) < 1.0) {
            view.stillCount = 0;
            view.targetYaw = random.next() % 360;
        }
    }

    // dy 500 gives 10 degrees; dy 1500 gives 30, clamped to 20.
    const float pitch = static_cast<float>(static_cast<double>(dy) / 50.0);
    rotX = std::fmax(-kFollowPitchLimit, std::fmin(kFollowPitchLimit, pitch));
}

}  // namespace plimbo
