/*
 * Affine transform arithmetic for the import. Mat4 works on column vectors with the translation in
 * column 3. compose builds translation times rotation times scale, while inverse and normalMatrix
 * invert only the upper 3 x 3. eulerZyx turns a quaternion into angles for the z, y, x chain,
 * shifted toward the previous frame's angles, so a caller sampling frame by frame feeds each
 * result into the next call to keep the channel continuous.
 */
#include "Transform.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace plimbo::import {

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) {
                // Row i times column j, so (a * b).point(p) applies b first and then a.
                sum += at(i, k) * o.at(k, j);
            }
            r.at(i, j) = sum;
        }
    }
    return r;
}

Vec3 Mat4::point(const Vec3& p) const {
    return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
            at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
            at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
}

Vec3 Mat4::direction(const Vec3& d) const {
    return {at(0, 0) * d.x + at(0, 1) * d.y + at(0, 2) * d.z,
            at(1, 0) * d.x + at(1, 1) * d.y + at(1, 2) * d.z,
            at(2, 0) * d.x + at(2, 1) * d.y + at(2, 2) * d.z};
}

namespace {

// Inverse of the upper 3 x 3 into r (rows and columns 0..2); false when singular.
bool invert3(const Mat4& a, Mat4& r) {
    const double c00 = a.at(1, 1) * a.at(2, 2) - a.at(1, 2) * a.at(2, 1);
    const double c01 = a.at(1, 2) * a.at(2, 0) - a.at(1, 0) * a.at(2, 2);
    const double c02 = a.at(1, 0) * a.at(2, 1) - a.at(1, 1) * a.at(2, 0);
    // c00, c01 and c02 are the cofactors of row 0, so det is the expansion along that row; the
    // inverse is the transposed cofactors over det, which is why c01 lands in r(1, 0).
    const double det = a.at(0, 0) * c00 + a.at(0, 1) * c01 + a.at(0, 2) * c02;
    if (std::fabs(det) < 1e-300) {
        return false;
    }
    const double inv = 1.0 / det;
    r.at(0, 0) = c00 * inv;
    r.at(1, 0) = c01 * inv;
    r.at(2, 0) = c02 * inv;
    r.at(0, 1) = (a.at(0, 2) * a.at(2, 1) - a.at(0, 1) * a.at(2, 2)) * inv;
    r.at(1, 1) = (a.at(0, 0) * a.at(2, 2) - a.at(0, 2) * a.at(2, 0)) * inv;
    r.at(2, 1) = (a.at(0, 1) * a.at(2, 0) - a.at(0, 0) * a.at(2, 1)) * inv;
    r.at(0, 2) = (a.at(0, 1) * a.at(1, 2) - a.at(0, 2) * a.at(1, 1)) * inv;
    r.at(1, 2) = (a.at(0, 2) * a.at(1, 0) - a.at(0, 0) * a.at(1, 2)) * inv;
    r.at(2, 2) = (a.at(0, 0) * a.at(1, 1) - a.at(0, 1) * a.at(1, 0)) * inv;
    return true;
}

}  // namespace

Mat4 Mat4::inverse() const {
    Mat4 r;
    if (!invert3(*this, r)) {
        return r;
    }
    // For M = [A | t] the inverse is [inv(A) | -inv(A) t]; a singular matrix returns a default
    // Mat4.
    const Vec3 t = r.direction({at(0, 3), at(1, 3), at(2, 3)});
    r.at(0, 3) = -t.x;
    r.at(1, 3) = -t.y;
    r.at(2, 3) = -t.z;
    return r;
}

Mat4 Mat4::normalMatrix() const {
    Mat4 inv;
    invert3(*this, inv);
    Mat4 r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // The transposed inverse: under a scale of 2 along x, a normal's x is halved, which
            // keeps it perpendicular to the stretched surface.
            r.at(i, j) = inv.at(j, i);
        }
    }
    return r;
}

Mat4 rotationMatrix(const Quaternion& q0) {
    const Quaternion q = normalized(q0);
    Mat4 r;
    r.at(0, 0) = 1 - 2 * (q.y * q.y + q.z * q.z);
    r.at(0, 1) = 2 * (q.x * q.y - q.z * q.w);
    r.at(0, 2) = 2 * (q.x * q.z + q.y * q.w);
    r.at(1, 0) = 2 * (q.x * q.y + q.z * q.w);
    r.at(1, 1) = 1 - 2 * (q.x * q.x + q.z * q.z);
    r.at(1, 2) = 2 * (q.y * q.z - q.x * q.w);
    r.at(2, 0) = 2 * (q.x * q.z - q.y * q.w);
    r.at(2, 1) = 2 * (q.y * q.z + q.x * q.w);
    r.at(2, 2) = 1 - 2 * (q.x * q.x + q.y * q.y);
    return r;
}

Mat4 Mat4::compose(const Vec3& t, const Quaternion& q, const Vec3& s) {
    Mat4 r = rotationMatrix(q);
    for (int i = 0; i < 3; ++i) {
        // Scaling column j by the matching s gives R times S. With no rotation, s.x = 2 and t =
        // (1, 0, 0), the point (1, 0, 0) maps to (3, 0, 0).
        r.at(i, 0) *= s.x;
        r.at(i, 1) *= s.y;
        r.at(i, 2) *= s.z;
    }
    r.at(0, 3) = t.x;
    r.at(1, 3) = t.y;
    r.at(2, 3) = t.z;
    return r;
}

Quaternion normalized(const Quaternion& q) {
    const double n = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    // A zero, tiny, NaN or infinite length gives the default Quaternion rather than a division.
    if (!(n > 1e-12) || !std::isfinite(n)) {
        return {};
    }
    return {q.w / n, q.x / n, q.y / n, q.z / n};
}

Quaternion slerp(const Quaternion& a, const Quaternion& b0, double t) {
    Quaternion b = b0;
    double cosine = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
    // q and -q are the same rotation; flipping b to a non-negative dot product takes the shorter
    // arc.
    if (cosine < 0.0) {
        cosine = -cosine;
        b = {-b.w, -b.x, -b.y, -b.z};
    }
    double wa = 1.0 - t;
    double wb = t;
    // Nearly equal rotations keep the linear weights, which avoids dividing by a sine near zero.
    // Identity to 90 degrees about z at t = 0.5: cosine 0.7071, both weights 0.5412, giving w
    // 0.9239 and z 0.3827, 45 degrees about z.
    if (cosine < 0.9999) {
        const double angle = std::acos(cosine);
        const double sine = std::sin(angle);
        wa = std::sin((1.0 - t) * angle) / sine;
        wb = std::sin(t * angle) / sine;
    }
    return normalized(
        {wa * a.w + wb * b.w, wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z});
}

namespace {

double nearestTurn(double angle, double target) {
    constexpr double kTurn = 2.0 * std::numbers::pi;
    // Whole turns bring angle within half a turn of target: 3.0 toward -3.0 becomes -3.2832.
    return angle + kTurn * std::round((target - angle) / kTurn);
}

Vec3 nearest(const Vec3& e, const Vec3& previous) {
    return {nearestTurn(e.x, previous.x), nearestTurn(e.y, previous.y),
            nearestTurn(e.z, previous.z)};
}

double distance(const Vec3& a, const Vec3& b) {
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z);
}

}  // namespace

Vec3 eulerZyx(const Quaternion& q, const Vec3& previous) {
    const Mat4 r = rotationMatrix(q);
    // For Rz Ry Rx, r(2, 0) is -sin y; the clamp stops rounding past 1 from turning asin into NaN.
    const double sy = std::clamp(-r.at(2, 0), -1.0, 1.0);
    Vec3 e;
    e.y = std::asin(sy);
    if (std::fabs(sy) < 0.9999999) {
        e.x = std::atan2(r.at(2, 1), r.at(2, 2));
        e.z = std::atan2(r.at(1, 0), r.at(0, 0));
    } else {
        // Gimbal lock: only x - z (or x + z) is defined; keep z where it was.
        e.z = previous.z;
        const double cz = std::cos(e.z);
        const double szz = std::sin(e.z);
        const double a = r.at(1, 1) * cz - r.at(0, 1) * szz;  // cos x
        const double b = r.at(1, 2) * cz - r.at(0, 2) * szz;  // -sin x
        e.x = std::atan2(-b, a);
    }
    // (x + pi, pi - y, z + pi) is the same rotation; the candidate nearer previous after
    // unwrapping wins, the first on a tie, so channels neither jump a turn nor flip between the
    // two.
    const Vec3 other{e.x + std::numbers::pi, std::numbers::pi - e.y, e.z + std::numbers::pi};
    const Vec3 first = nearest(e, previous);
    const Vec3 second = nearest(other, previous);
    return distance(first, previous) <= distance(second, previous) ? first : second;
}

Vec3 normalizedVec(const Vec3& v) {
    const double n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero or NaN vector gives +y.
    if (!(n > 1e-20)) {
        return {0.0, 1.0, 0.0};
    }
    return {v.x / n, v.y / n, v.z / n};
}

}  // namespace plimbo::import
