/*
 * Builds the pudding body's outline and the side-surface geometry the other parts attach to.
 * sideLine gives the unit outward normal of the inner trapezoid's slanted edge. bodyProfile traces
 * a dense outline from the bottom pole to the top pole and resamples it by weighted arc length.
 * The side helpers rebuild the same slanted line, pushed out by kCorner, to place points and
 * normals at any angle. The face-texture mapping and its inverse share one three-piece linear map.
 */
#include "BodyShape.h"

#include <cmath>

#include "StableMath.h"

namespace plimbo::makedefault {

namespace {
struct Path {
    std::vector<ProfilePoint> points;
    std::vector<double> weights;  // sampling weight of the segment ending at each point
};

// With the constants dr = -3 and dy = 23.5, so the normal (dy, -dr) / l is about (0.992, 0.127):
// outward and slightly up, since the side narrows upward.
void sideLine(double& nr, double& ny) {
    const double dr = body::kInnerTopRadius - body::kInnerBottomRadius;
    const double dy = (body::kTopY - body::kCorner) - (body::kBottomY + body::kCorner);
    const double l = std::sqrt(dr * dr + dy * dy);
    nr = dy / l;
    ny = -dr / l;
}
}  // namespace

void sideNormal(double& radial, double& vertical) {
    sideLine(radial, vertical);
}

std::vector<ProfilePoint> bodyProfile(int rows, double grow) {
    const double corner = body::kCorner + grow;
    const double bottom = body::kBottomY + body::kCorner;
    const double top = body::kTopY - body::kCorner;
    double nr = 0.0;
    double ny = 0.0;
    sideLine(nr, ny);
    // As (nr, ny) is a unit vector with nr > 0, cos(sideAngle) = nr and sin(sideAngle) = ny, so
    // each arc ends exactly where the offset side line begins.
    const double sideAngle = stableAtan(ny / nr);  // slightly above horizontal
    // Dense outline: bottom flat, lower arc, side, upper arc, top flat.
    Path path;
    auto add = [&](double r, double y, double weight) {
        path.points.push_back({r, y});
        path.weights.push_back(weight);
    };
    add(0.0, bottom - corner, 0.0);
    const int flat = 40;
    for (int i = 1; i <= flat; ++i) {
        add(body::kInnerBottomRadius * i / flat, bottom - corner, 1.0);
    }
    const int arc = 60;
    // Rounded edges count three times as much per length: they shape the silhouette.
    for (int i = 1; i <= arc; ++i) {
        const double a = mix(-kPi / 2.0, sideAngle, static_cast<double>(i) / arc);
        add(body::kInnerBottomRadius + corner * stableCos(a), bottom + corner * stableSin(a), 3.0);
    }
    const int side = 80;
    for (int i = 1; i <= side; ++i) {
        const double t = static_cast<double>(i) / side;
        add(mix(body::kInnerBottomRadius, body::kInnerTopRadius, t) + corner * nr,
            mix(bottom, top, t) + corner * ny, 1.0);
    }
    for (int i = 1; i <= arc; ++i) {
        const double a = mix(sideAngle, kPi / 2.0, static_cast<double>(i) / arc);
        add(body::kInnerTopRadius + corner * stableCos(a), top + corner * stableSin(a), 3.0);
    }
    for (int i = 1; i <= flat; ++i) {
        add(body::kInnerTopRadius * (1.0 - static_cast<double>(i) / flat), top + corner, 1.0);
    }
    // Resample by weighted arc length.
    std::vector<double> along(path.points.size(), 0.0);
    for (std::size_t i = 1; i < path.points.size(); ++i) {
        const double dr = path.points[i].radius - path.points[i - 1].radius;
        const double dy = path.points[i].height - path.points[i - 1].height;
        along[i] = along[i - 1] + std::sqrt(dr * dr + dy * dy) * path.weights[i];
    }
    std::vector<ProfilePoint> result;
    // Targets grow with row, so segment only ever moves forward. It starts at 1 so segment - 1
    // stays valid, and the loop bound stops it at the last segment if rounding puts a target past
    // along.back().
    std::size_t segment = 1;
    for (int row = 0; row <= rows; ++row) {
        const double target = along.back() * row / rows;
        while (segment + 1 < along.size() && along[segment] < target) {
            ++segment;
        }
        const double span = along[segment] - along[segment - 1];
        const double t = span > 0.0 ? clamp01((target - along[segment - 1]) / span) : 0.0;
        ProfilePoint p{mix(path.points[segment - 1].radius, path.points[segment].radius, t),
                       mix(path.points[segment - 1].height, path.points[segment].height, t)};
        // Pins both ends to the axis, so the revolved surface closes in exact poles.
        if (row == 0 || row == rows) {
            p.radius = 0.0;
        }
        result.push_back(p);
    }
    return result;
}

double sideRadius(double y) {
    double nr = 0.0;
    double ny = 0.0;
    sideLine(nr, ny);
    // This is the line bodyProfile's side piece follows at grow 0. t is 0 and 1 at these two
    // heights, and y beyond them extrapolates along the same line.
    const double bottom = body::kBottomY + body::kCorner + body::kCorner * ny;
    const double top = body::kTopY - body::kCorner + body::kCorner * ny;
    const double t = (y - bottom) / (top - bottom);
    return mix(body::kInnerBottomRadius, body::kInnerTopRadius, t) + body::kCorner * nr;
}

Vec3 sideNormalAt(double degrees) {
    double nr = 0.0;
    double ny = 0.0;
    sideLine(nr, ny);
    const double a = degreesToRadians(degrees);
    // Turns (nr, ny) about the vertical axis: at 0 degrees the normal is (0, ny, nr), along +z,
    // and 90 degrees puts it on +x.
    return {nr * stableSin(a), ny, nr * stableCos(a)};
}

Vec3 sidePoint(double degrees, double y, double offset) {
    const double a = degreesToRadians(degrees);
    const double r = sideRadius(y);
    const Vec3 onSurface{r * stableSin(a), y, r * stableCos(a)};
    return onSurface + sideNormalAt(degrees) * offset;
}

double angleForArc(double x, double y) {
    // Arc length over radius gives radians. For the eye at x = 5.6, y = -0.8, sideRadius is about
    // 15.5, giving roughly 20.6 degrees.
    return x / sideRadius(y) * 180.0 / kPi;
}

}  // namespace plimbo::makedefault

namespace plimbo::makedefault {

namespace {
// Maps x in [a0, a3] piecewise linearly: [a0, a1] to [0, b], [a1, a2] to
// [b, 1 - b], [a2, a3] to [1 - b, 1].
double piecewise(double x, double a0, double a1, double a2, double a3) {
    const double b = face::kBorder;
    if (x <= a1) {
        return b * (x - a0) / (a1 - a0);
    }
    if (x <= a2) {
        return b + (1.0 - 2.0 * b) * (x - a1) / (a2 - a1);
    }
    return 1.0 - b + b * (x - a2) / (a3 - a2);
}

// Inverts piecewise on the same breaks: t = 0.5 gives -52.5 + 105 · 0.4 / 0.8 = 0. Values outside
// [0, 1] extrapolate along the end pieces.
double inversePiecewise(double t, double a0, double a1, double a2, double a3) {
    const double b = face::kBorder;
    if (t <= b) {
        return a0 + (a1 - a0) * t / b;
    }
    if (t <= 1.0 - b) {
        return a1 + (a2 - a1) * (t - b) / (1.0 - 2.0 * b);
    }
    return a2 + (a3 - a2) * (t - (1.0 - b)) / b;
}
}  // namespace

double faceTextureU(double degrees) {
    return piecewise(degrees, -180.0, face::kMinDegrees, face::kMaxDegrees, 180.0);
}

double faceTextureV(double y) {
    return piecewise(y, body::kBottomY, face::kLowY, face::kHighY, body::kTopY);
}

double degreesForFaceTextureU(double u) {
    return inversePiecewise(u, -180.0, face::kMinDegrees, face::kMaxDegrees, 180.0);
}

double heightForFaceTextureV(double v) {
    return inversePiecewise(v, body::kBottomY, face::kLowY, face::kHighY, body::kTopY);
}

}  // namespace plimbo::makedefault
