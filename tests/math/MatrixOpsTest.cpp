/*
 * Tests the 4x4 matrix helpers. Elements are stored row by row, with translation at indices 3, 7
 * and 11, and transformPoint multiplies a column vector in place. Rotations are checked both by
 * where 90-degree turns send the axes and by exact element placement at 30 degrees, using radians
 * that were rounded through float. Other tests show that postMultiply puts its factor on the right
 * and gives the right answer when both arguments are the same matrix, that w scales translation,
 * and that the zero, scale and identity builders and the copy work.
 */
#include "math/MatrixOps.h"

#include <gtest/gtest.h>

#include <cmath>

#include "math/Angle.h"

namespace plimbo {
namespace {

// Float pi/2 lies just above the true pi/2, so its cosine is a small negative number rather than
// 0.
constexpr double kCos90 = -4.371139000186243e-08;  // cos of 90 degrees through float radians

// transformPoint overwrites its argument. The helper works on a copy and returns the result.
Vector4 transformed(const Matrix4& m, Vector4 v) {
    transformPoint(m, v);
    return v;
}

void expectVectorNear(const Vector4& actual, const Vector4& expected, double tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}

TEST(MatrixOps, RotationsAreRightHandedWithFloatRoundedAngles) {
    struct Case {
        const char* axis;
        void (*build)(double, Matrix4&);
        Vector4 in;
        Vector4 out;
    };
    const Case cases[] = {
        {"x", makeRotateX, {0, 1, 0, 1}, {0, 0, 1, 1}},
        {"y", makeRotateY, {0, 0, 1, 1}, {1, 0, 0, 1}},
        {"z", makeRotateZ, {1, 0, 0, 1}, {0, 1, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.axis);
        Matrix4 m;
        c.build(90.0, m);
        // The tolerance absorbs the residue of about 4.4e-8 that float radians leave in the
        // cosine.
        expectVectorNear(transformed(m, c.in), c.out, 1e-7);
    }
    Matrix4 z;
    makeRotateZ(90.0, z);
    // The cosine is not rounded to 0: the x of the turned point keeps it.
    EXPECT_DOUBLE_EQ(transformed(z, {1, 0, 0, 1}).x, std::cos(1.5707963705062866));
    // Element 0 is row 0, column 0, which holds the cosine in every rotation built here.
    EXPECT_NEAR(z[0], kCos90, 1e-20);
    EXPECT_NE(z[0], 0.0);
}

TEST(MatrixOps, RotationElementsSitWhereTheLayoutSaysAndTheBottomRowIsUnit) {
    const double c = std::cos(static_cast<double>(degreesToRadians(30.0)));
    const double s = std::sin(static_cast<double>(degreesToRadians(30.0)));
    Matrix4 m;
    makeRotateX(30.0, m);
    EXPECT_EQ(m, (Matrix4{{1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0, 0, 0, 0, 1}}));
    makeRotateY(30.0, m);
    EXPECT_EQ(m, (Matrix4{{c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1}}));
    makeRotateZ(30.0, m);
    EXPECT_EQ(m, (Matrix4{{c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}));
}

TEST(MatrixOps, PostMultiplyAppliesTheFactorFirst) {
    Matrix4 acc;
    makeTranslate(1, 2, 3, acc);
    Matrix4 rotation;
    makeRotateZ(90.0, rotation);
    postMultiply(rotation, acc);
    // T * Rz: the point turns about the origin first, then moves.
    expectVectorNear(transformed(acc, {1, 0, 0, 1}), {1, 3, 3, 1}, 1e-7);
}

TEST(MatrixOps, PostMultiplySquaresAMatrixThatIsBothFactorAndAccumulator) {
    Matrix4 m;
    makeRotateZ(30.0, m);
    // Index 3 is the x translation. Setting it makes the square mix translation and rotation, as
    // checked at the end.
    m[3] = 2.0;
    Matrix4 expected = m;
    const Matrix4 copy = m;
    // The expected value comes from a separate copy, so postMultiply(m, m) must not read entries
    // it has already overwritten.
    postMultiply(copy, expected);
    postMultiply(m, m);
    EXPECT_EQ(m, expected);
    Matrix4 sixty;
    makeRotateZ(60.0, sixty);
    // Indices 0, 1, 4 and 5 form the 2x2 rotation block, and two 30-degree turns give 60 degrees.
    for (int i : {0, 1, 4, 5}) {
        EXPECT_NEAR(m[i], sixty[i], 1e-7) << i;
    }
    // Row 0 times column 3 gives c * 2 + (-s) * 0 + 0 * 0 + 2 * 1, which is 2 + 2c.
    EXPECT_NEAR(m[3], 2.0 + 2.0 * copy[0], 1e-15);
}

TEST(MatrixOps, TransformPointMovesPointsButNotDirections) {
    Matrix4 m;
    makeTranslate(1, 2, 3, m);
    EXPECT_EQ(transformed(m, {0, 0, 0, 1}), (Vector4{1, 2, 3, 1}));
    EXPECT_EQ(transformed(m, {4, 5, 6, 0}), (Vector4{4, 5, 6, 0}));
    // w takes part like any component.
    EXPECT_EQ(transformed(m, {0, 0, 0, 2}), (Vector4{2, 4, 6, 2}));
}

TEST(MatrixOps, ScaleAndIdentityBuilders) {
    Matrix4 m;
    // Filling the matrix with 7 makes setZero prove that it clears every element.
    m.e.fill(7.0);
    setZero(m);
    EXPECT_EQ(m, Matrix4{});
    makeScale(2, 3, 4, m);
    EXPECT_EQ(transformed(m, {1, 1, 1, 1}), (Vector4{2, 3, 4, 1}));
    makeIdentity(m);
    Matrix4 copy;
    copyMatrix(copy, m);
    EXPECT_EQ(transformed(copy, {5, 6, 7, 1}), (Vector4{5, 6, 7, 1}));
}

}  // namespace
}  // namespace plimbo
