// The shape of the pudding body: a rounded truncated cone (wider at the
// bottom, like a pudding turned out of its cup) and the face region on its
// front. Geometry, face texture and the face parts all place themselves with
// these functions so that they line up exactly.
#pragma once

#include <vector>

#include "MeshBuilder.h"

namespace plimbo::makedefault {

namespace body {
inline constexpr double kFloorY = -24.0;
inline constexpr double kBottomY = -21.5;
inline constexpr double kTopY = 12.0;
inline constexpr double kCorner = 5.0;
// The rounded outline is a trapezoid grown by kCorner in every direction.
inline constexpr double kInnerBottomRadius = 12.5;
inline constexpr double kInnerTopRadius = 9.5;
inline constexpr int kSegments = 48;
inline constexpr int kProfileRows = 36;
inline constexpr double kCaramelThickness = 0.45;
// Face features, in arc length across the front (x) and height (y).
inline constexpr double kEyeX = 5.6;
inline constexpr double kEyeY = -0.8;
inline constexpr double kEyeHalfWidth = 1.7;
inline constexpr double kEyeHalfHeight = 2.3;
inline constexpr double kMouthY = -3.9;
inline constexpr double kBlushX = 9.6;
inline constexpr double kBlushY = -4.0;
}  // namespace body

// Outline of the body from the bottom centre to the top centre, sampled
// more densely around the rounded edges.
std::vector<ProfilePoint> bodyProfile(int rows, double grow = 0.0);

// Radius of the straight side of the body at height y (valid between the
// two rounded edges).
double sideRadius(double y);
// Outward normal of the straight side as (radial, vertical) components.
void sideNormal(double& radial, double& vertical);
// Point on the straight side at angle `degrees` (0 = front, toward +x) and
// height y, pushed outward by `offset` along the surface normal.
Vec3 sidePoint(double degrees, double y, double offset);
Vec3 sideNormalAt(double degrees);
// Angle in degrees of the point at arc length x from the front at height y.
double angleForArc(double x, double y);

}  // namespace plimbo::makedefault

namespace plimbo::makedefault {

// How the face texture wraps the body: the front (where the face is) takes
// most of the picture, the back and the covered top and bottom the rest.
// u runs around from the back, v up; both are piecewise linear with their
// breaks on body columns and rows, so no face of the body is warped.
namespace face {
inline constexpr double kMinDegrees = -52.5;
inline constexpr double kMaxDegrees = 52.5;
inline constexpr double kLowY = -12.5;
inline constexpr double kHighY = 4.5;
inline constexpr double kBorder = 0.1;  // share of u and v on each side outside the face
}  // namespace face

// degrees from -180 (the back, turning through the left side) to 180.
double faceTextureU(double degrees);
double faceTextureV(double y);
double degreesForFaceTextureU(double u);
double heightForFaceTextureV(double v);

}  // namespace plimbo::makedefault
