// A plain 3-vector of doubles for building the character's geometry.
#pragma once

#include <cmath>

namespace plimbo::makedefault {

struct Vec3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

inline Vec3 operator+(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator-(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator*(Vec3 a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}
inline Vec3 operator*(double s, Vec3 a) {
    return a * s;
}
inline double dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// Right-handed: cross(x-axis, y-axis) gives the z-axis.
inline Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length(Vec3 a) {
    return std::sqrt(dot(a, a));
}
inline Vec3 normalized(Vec3 a) {
    const double l = length(a);
    // A zero-length input yields (0, 1, 0) instead of dividing by zero. For example, (3, 0, 4) has
    // length 5 and becomes (0.6, 0, 0.8).
    return l > 0.0 ? a * (1.0 / l) : Vec3{0.0, 1.0, 0.0};
}

}  // namespace plimbo::makedefault
