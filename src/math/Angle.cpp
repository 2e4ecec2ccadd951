#include "math/Angle.h"

#include <cmath>
#include <limits>

namespace plimbo {

float narrowToFloat(double value) {
    constexpr double kMax = std::numeric_limits<float>::max();
    if (value > kMax || value < -kMax) {
        // Values just above the float range still round to the largest float;
        // only those past the rounding boundary become infinite.
        const double boundary = kMax + std::ldexp(1.0, 103);
        if (value >= boundary) {
            return std::numeric_limits<float>::infinity();
        }
        if (value <= -boundary) {
            return -std::numeric_limits<float>::infinity();
        }
        return value > 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
    }
    return static_cast<float>(value);
}

float degreesToRadians(double degrees) {
    return narrowToFloat(static_cast<double>(narrowToFloat(degrees)) * kPiFloat / 180.0);
}

double radiansToDegrees(double radians) {
    return narrowToFloat(static_cast<double>(narrowToFloat(radians)) * 180.0 / kPiFloat);
}

}  // namespace plimbo
