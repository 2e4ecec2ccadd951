// Elementary functions built from IEEE additions and multiplications only, so
// that the generated character comes out bit for bit the same whatever libm
// the generator is linked with (the library's sin and exp may differ in the
// last bit between versions, and a differing bit shows up in the assets).
#pragma once

#include <cmath>
#include <cstdint>

namespace plimbo::makedefault {

inline constexpr double kPi = 3.14159265358979323846;

// sin(x) for any finite x: reduction to [-pi/4, pi/4] and Taylor polynomials
// of high enough degree that the error stays below 1e-15 there.
inline double stableSinReduced(double r) {
    const double r2 = r * r;
    double term = r;
    double sum = r;
    for (int k = 1; k <= 10; ++k) {
        term = -term * r2 / static_cast<double>((2 * k) * (2 * k + 1));
        sum += term;
    }
    return sum;
}

inline double stableCosReduced(double r) {
    const double r2 = r * r;
    double term = 1.0;
    double sum = 1.0;
    for (int k = 1; k <= 10; ++k) {
        term = -term * r2 / static_cast<double>((2 * k - 1) * (2 * k));
        sum += term;
    }
    return sum;
}

inline double stableSin(double x) {
    const double quarter = kPi / 2.0;
    const double n = std::floor(x / quarter + 0.5);
    const double r = x - n * quarter;
    const auto octant = static_cast<std::int64_t>(n) & 3;
    switch (octant) {
        case 0:
            return stableSinReduced(r);
        case 1:
            return stableCosReduced(r);
        case 2:
            return -stableSinReduced(r);
        default:
            return -stableCosReduced(r);
    }
}

inline double stableCos(double x) {
    return stableSin(x + kPi / 2.0);
}

// atan(x) by argument halving and a series; used for tangent angles.
inline double stableAtan(double x) {
    if (x < 0.0) {
        return -stableAtan(-x);
    }
    if (x > 1.0) {
        return kPi / 2.0 - stableAtan(1.0 / x);
    }
    // atan(x) = 2 atan(x / (1 + sqrt(1 + x^2))), twice, brings x below 0.2.
    double y = x;
    for (int i = 0; i < 2; ++i) {
        y = y / (1.0 + std::sqrt(1.0 + y * y));
    }
    const double y2 = y * y;
    double term = y;
    double sum = y;
    for (int k = 1; k <= 14; ++k) {
        term = -term * y2;
        sum += term / static_cast<double>(2 * k + 1);
    }
    return 4.0 * sum;
}

// exp(x) for |x| up to a few hundred: exp(x) = (exp(x / 2^k))^(2^k).
inline double stableExp(double x) {
    int halvings = 0;
    double y = x;
    while (std::fabs(y) > 0.125) {
        y *= 0.5;
        ++halvings;
    }
    double term = 1.0;
    double sum = 1.0;
    for (int k = 1; k <= 14; ++k) {
        term = term * y / static_cast<double>(k);
        sum += term;
    }
    for (int i = 0; i < halvings; ++i) {
        sum *= sum;
    }
    return sum;
}

inline double degreesToRadians(double degrees) {
    return degrees * kPi / 180.0;
}

inline double clamp01(double v) {
    return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
}

inline double smoothstep(double edge0, double edge1, double x) {
    const double t = clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.0 - 2.0 * t);
}

inline double mix(double a, double b, double t) {
    return a + (b - a) * t;
}

}  // namespace plimbo::makedefault
