// Affine transforms in double precision for the conversion: assimp's float
// matrices are widened once, and poses are composed and decomposed here.
#pragma once

#include <array>

#include "ImportedCharacter.h"

namespace plimbo::import {

struct Quaternion {
    double w = 1.0, x = 0.0, y = 0.0, z = 0.0;
};

// Row-major 4 x 4; points are columns (m · p).
struct Mat4 {
    std::array<double, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    double& at(int row, int column) { return m[static_cast<std::size_t>(row * 4 + column)]; }
    double at(int row, int column) const { return m[static_cast<std::size_t>(row * 4 + column)]; }

    Mat4 operator*(const Mat4& other) const;
    Vec3 point(const Vec3& p) const;
    Vec3 direction(const Vec3& d) const;
    // Inverse of an affine matrix (last row 0 0 0 1).
    Mat4 inverse() const;
    // The inverse transpose of the upper 3 x 3, for normals.
    Mat4 normalMatrix() const;

    static Mat4 compose(const Vec3& translation, const Quaternion& rotation, const Vec3& scale);
};

Quaternion normalized(const Quaternion& q);
Quaternion slerp(const Quaternion& a, const Quaternion& b, double t);
Mat4 rotationMatrix(const Quaternion& q);

// Euler angles (radians) of a rotation as the viewer's joints apply them:
// R = Rz(z) · Ry(y) · Rx(x). Of the two solutions, and of their 2π turns,
// the one nearest to `previous` is returned, so sampled curves do not flip.
Vec3 eulerZyx(const Quaternion& q, const Vec3& previous);

Vec3 normalizedVec(const Vec3& v);

}  // namespace plimbo::import
