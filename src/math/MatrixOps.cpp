/*
 * Each builder writes into a caller-owned matrix: it clears it with setZero or makeIdentity, then
 * sets only the elements its transform needs. Rotations take their sine and cosine from
 * sineCosine, so every rotation matrix shares the float rounding of degreesToRadians. postMultiply
 * and transformPoint read from untouched copies of their inputs, so an in-place update never reads
 * a value it has already overwritten.
 */
#include "math/MatrixOps.h"

#include <cmath>

#include "math/Angle.h"

namespace plimbo {

namespace {

struct SineCosine {
    double sine;
    double cosine;
};

// The angle is rounded through float before sin and cos, so 180 degrees becomes kPiFloat, whose
// sine is about -8.7e-8 rather than 0.
SineCosine sineCosine(double degrees) {
    const double radians = degreesToRadians(degrees);
    return {std::sin(radians), std::cos(radians)};
}

}  // namespace

void setZero(Matrix4& m) {
    m.e.fill(0.0);
}

void makeIdentity(Matrix4& m) {
    setZero(m);
    m[0] = 1.0;
    m[5] = 1.0;
    m[10] = 1.0;
    m[15] = 1.0;
}

void makeRotateX(double degrees, Matrix4& m) {
    const auto [s, c] = sineCosine(degrees);
    setZero(m);
    m[0] = 1.0;
    m[15] = 1.0;
    // With 90 degrees, c is about 0 and s is 1, so the point (0, 1, 0, 1) maps to about (0, 0, 1,
    // 1).
    m[5] = c;
    m[6] = -s;
    m[9] = s;
    m[10] = c;
}

void makeRotateY(double degrees, Matrix4& m) {
    const auto [s, c] = sineCosine(degrees);
    setZero(m);
    m[5] = 1.0;
    m[15] = 1.0;
    m[0] = c;
    m[2] = s;
    m[8] = -s;
    m[10] = c;
}

void makeRotateZ(double degrees, Matrix4& m) {
    const auto [s, c] = sineCosine(degrees);
    setZero(m);
    m[10] = 1.0;
    m[15] = 1.0;
    m[0] = c;
    m[1] = -s;
    m[4] = s;
    m[5] = c;
}

void makeTranslate(double x, double y, double z, Matrix4& m) {
    makeIdentity(m);
    m[3] = x;
    m[7] = y;
    m[11] = z;
}

void makeScale(double sx, double sy, double sz, Matrix4& m) {
    setZero(m);
    m[0] = sx;
    m[5] = sy;
    m[10] = sz;
    m[15] = 1.0;
}

void copyMatrix(Matrix4& dst, const Matrix4& src) {
    dst.e = src.e;
}

void postMultiply(const Matrix4& factor, Matrix4& acc) {
    Matrix4 product;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) {
                // Row `row` of acc times column `column` of factor gives the product acc * factor.
                sum += acc[4 * row + k] * factor[4 * k + column];
            }
            product[4 * row + column] = sum;
        }
    }
    // Copied only after every sum is done, because writing into acc earlier would feed overwritten
    // elements into later sums when factor is acc.
    copyMatrix(acc, product);
}

void transformPoint(const Matrix4& m, Vector4& v) {
    // Each output row must read the original components; without this copy, v.y would be computed
    // from the new v.x.
    const Vector4 in = v;
    v.x = m[0] * in.x + m[1] * in.y + m[2] * in.z + m[3] * in.w;
    v.y = m[4] * in.x + m[5] * in.y + m[6] * in.z + m[7] * in.w;
    v.z = m[8] * in.x + m[9] * in.y + m[10] * in.z + m[11] * in.w;
    v.w = m[12] * in.x + m[13] * in.y + m[14] * in.z + m[15] * in.w;
}

}  // namespace plimbo
