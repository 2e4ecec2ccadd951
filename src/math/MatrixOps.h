// The in-place matrix and vector operations of the joint pass, the mesh
// deformation and the head tracker. None allocates; every matrix built here
// has the bottom row (0, 0, 0, 1).
#pragma once

#include "math/Matrix4.h"
#include "math/Vector4.h"

namespace plimbo {

// All sixteen elements become 0.
void setZero(Matrix4& m);
// setZero, then the diagonal becomes 1.
void makeIdentity(Matrix4& m);

// Right-handed rotations by an angle in degrees: a positive angle about x turns
// +y towards +z, about y turns +z towards +x, about z turns +x towards +y. The
// sine and cosine come from the single-precision radian value of the angle
// (degreesToRadians), so cos 90 degrees is about -4.4e-8, not 0.
void makeRotateX(double degrees, Matrix4& m);
void makeRotateY(double degrees, Matrix4& m);
void makeRotateZ(double degrees, Matrix4& m);

// Identity with the translation (x, y, z) in elements 3, 7 and 11.
void makeTranslate(double x, double y, double z, Matrix4& m);
// diag(sx, sy, sz, 1).
void makeScale(double sx, double sy, double sz, Matrix4& m);

// dst becomes src.
void copyMatrix(Matrix4& dst, const Matrix4& src);

// acc becomes acc * factor, so factor is applied to points first. The product
// goes through a temporary: factor and acc may be the same matrix. Chains are
// built left to right, one call per factor.
void postMultiply(const Matrix4& factor, Matrix4& acc);

// v becomes m * v, all four components, w included.
void transformPoint(const Matrix4& m, Vector4& v);

}  // namespace plimbo
