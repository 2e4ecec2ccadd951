/*
 * Paints the default character's textures procedurally into Image objects: the face skin, an
 * eyelid strip, a plate rim pattern and scarf stripes. paintFace takes 4×4 samples per pixel. It
 * maps each sample's u and v to an angle around the body and a height. Only samples on the front
 * half and between sideLow and sideHigh go to faceAt; the rest stay custard. faceAt layers blush,
 * then eyes, then mouth, so later features replace earlier ones. Face and lid colours pass through
 * palette::underTint, while the plate and scarf colours are stored as computed.
 */
#include "CharacterTextures.h"

#include <cmath>

#include "BodyShape.h"
#include "Palette.h"
#include "StableMath.h"

namespace plimbo::makedefault {

namespace {

constexpr Rgba kCustard{palette::kCustard[0], palette::kCustard[1], palette::kCustard[2], 1.0};
constexpr Rgba kEyeDark{0.2, 0.11, 0.085, 1.0};
constexpr Rgba kEyeWarm{0.52, 0.28, 0.13, 1.0};
constexpr Rgba kWhite{1.0, 1.0, 1.0, 1.0};
constexpr Rgba kBlush{1.0, 0.55, 0.6, 1.0};
constexpr Rgba kMouth{0.45, 0.1, 0.1, 1.0};
constexpr Rgba kTongue{0.95, 0.46, 0.5, 1.0};

// Alpha is forced to 1 whatever the inputs carry, so blended colours are always opaque.
Rgba blend(const Rgba& a, const Rgba& b, double t) {
    return {mix(a[0], b[0], t), mix(a[1], b[1], t), mix(a[2], b[2], t), 1.0};
}

// Colour of the face at arc length x across the front and height y.
struct FaceSample {
    Rgba color = kCustard;
};

FaceSample faceAt(double x, double y) {
    FaceSample s;
    // Soft blush below and outside the eyes.
    for (int side : {-1, 1}) {
        // Dividing by 2.9 and 1.6 stretches each blush patch wider than it is tall, centred at
        // ±kBlushX.
        const double dx = (x - side * body::kBlushX) / 2.9;
        const double dy = (y - body::kBlushY) / 1.6;
        const double amount = 0.88 * stableExp(-2.2 * (dx * dx + dy * dy));
        s.color = blend(s.color, kBlush, amount);
    }
    // Big oval eyes, warmer toward the bottom, with two highlights each.
    for (int side : {-1, 1}) {
        const double cx = side * body::kEyeX;
        const double dx = (x - cx) / body::kEyeHalfWidth;
        const double dy = (y - body::kEyeY) / body::kEyeHalfHeight;
        // e below 1 means inside the eye's ellipse; a point exactly kEyeHalfWidth right of the
        // centre gives dx = 1 and falls outside.
        const double e = dx * dx + dy * dy;
        if (e < 1.0) {
            const double warm = smoothstep(0.1, -0.85, dy) * 0.85;
            // The eye colour replaces rather than blends, so any blush under the eye is discarded.
            s.color = blend(kEyeDark, kEyeWarm, warm);
            // Both highlights use the same offsets on either side, so they sit at the same spot in
            // each eye instead of mirroring. They only paint inside the ellipse test, so they are
            // clipped at the eye's rim.
            const double hx = x - (cx - 0.5);
            const double hy = y - (body::kEyeY + 0.85);
            if (hx * hx + hy * hy < 0.62 * 0.62) {
                s.color = kWhite;
            }
            const double lx = x - (cx + 0.6);
            const double ly = y - (body::kEyeY - 0.8);
            if (lx * lx + ly * ly < 0.3 * 0.3) {
                s.color = kWhite;
            }
        }
    }
    // A small open smile with the tip of a tongue.
    const double halfWidth = 1.15;
    // The top lip is a parabola: kMouthY + 0.45 at x = 0, rising to kMouthY + 0.57 at |x| = 1.15.
    // The mouth is centred at x = 0 with no side loop.
    const double top = body::kMouthY + 0.45 + 0.12 * (x / halfWidth) * (x / halfWidth);
    const double rel = x / halfWidth;
    // Guards the sqrt, since 1 - rel² is negative beyond the mouth's half width. Bottom reaches
    // kMouthY - 0.85 at the centre.
    if (std::fabs(rel) < 1.0) {
        const double bottom = body::kMouthY + 0.45 - 1.3 * std::sqrt(1.0 - rel * rel);
        if (y < top && y > bottom) {
            s.color = kMouth;
            const double tx = x;
            // bottom varies with x, so the tongue region follows the lower lip rather than forming
            // a fixed circle, and stays within |x| < 0.62.
            const double ty = y - (bottom + 0.15);
            if (tx * tx + ty * ty < 0.62 * 0.62) {
                s.color = kTongue;
            }
        }
    }
    return s;
}

}  // namespace

Image paintFace() {
    // The whole skin of the body; the face's share of the picture is where
    // the features are, the rest is plain custard.
    Image image(512, 256);
    // 16 samples per pixel at offsets 0.125, 0.375, 0.625 and 0.875 of a pixel on each axis.
    constexpr int kSamples = 4;
    double sideLow = 0.0;
    double sideHigh = 0.0;
    {
        double nr = 0.0;
        double ny = 0.0;
        // Only ny is used; it shifts the corner-trimmed height limits between which features may
        // be painted.
        sideNormal(nr, ny);
        sideLow = body::kBottomY + body::kCorner + body::kCorner * ny;
        sideHigh = body::kTopY - body::kCorner + body::kCorner * ny;
    }
    for (int py = 0; py < image.height; ++py) {
        for (int px = 0; px < image.width; ++px) {
            Rgba sum{0.0, 0.0, 0.0, 0.0};
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const double u = (px + (sx + 0.5) / kSamples) / image.width;
                    const double v = (py + (sy + 0.5) / kSamples) / image.height;
                    const double degrees = degreesForFaceTextureU(u);
                    const double y = heightForFaceTextureV(v);
                    Rgba color = kCustard;
                    // Strict bounds keep the back half and the regions outside sideLow and
                    // sideHigh plain custard.
                    if (y > sideLow && y < sideHigh && degrees > -90.0 && degrees < 90.0) {
                        // Angle in radians times the radius at this height gives arc length, so
                        // features keep their size in surface units; 90° at radius r gives x =
                        // πr/2.
                        color = faceAt(degreesToRadians(degrees) * sideRadius(y), y).color;
                    }
                    for (int c = 0; c < 3; ++c) {
                        sum[c] += color[c];
                    }
                }
            }
            constexpr double n = kSamples * kSamples;
            // underTint is applied once to the 16-sample average, not per sample.
            image.at(px, py) = palette::underTint({sum[0] / n, sum[1] / n, sum[2] / n, 1.0});
        }
    }
    return image;
}

Image paintLid() {
    // Custard with a lash line along the lower edge; 20 x 12 on purpose, the
    // loader scales sizes that are not powers of two.
    Image image(20, 12);
    // Rows 0–1 are dark, row 2 is half dark, and the rest is custard; columns do not vary.
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            Rgba c = kCustard;
            if (y <= 1) {
                c = kEyeDark;
            } else if (y == 2) {
                c = blend(kEyeDark, kCustard, 0.5);
            }
            image.at(x, y) = palette::underTint(c);
        }
    }
    return image;
}

Image paintPlate() {
    Image image(128, 128);
    const Rgba porcelain{0.97, 0.97, 0.985, 1.0};
    const Rgba cobalt{0.16, 0.3, 0.7, 1.0};
    constexpr int kSamples = 3;
    for (int py = 0; py < image.height; ++py) {
        for (int px = 0; px < image.width; ++px) {
            double ink = 0.0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    // Dividing by 64 and subtracting 1 maps the 128 pixels onto [-1, 1], so radii
                    // are fractions of the half width.
                    const double x = (px + (sx + 0.5) / kSamples) / 64.0 - 1.0;
                    const double y = (py + (sy + 0.5) / kSamples) / 64.0 - 1.0;
                    const double rho = std::sqrt(x * x + y * y);
                    double here = 0.0;
                    if (rho > 0.885 && rho < 0.93) {
                        here = 1.0;  // band along the rim
                    }
                    if (rho > 0.955 && rho < 0.97) {
                        here = 1.0;  // thin line near the edge
                    }
                    // A ring of little scallops inside the band.
                    const double angle = stableAtan(y / (std::fabs(x) + 1e-9));
                    const double around = (x < 0.0 ? kPi - angle : angle) * 24.0 / (2.0 * kPi);
                    const double local = around - std::floor(around) - 0.5;
                    const double scallop =
                        0.885 - 0.035 * std::sqrt(std::max(0.0, 1.0 - 4.0 * local * local));
                    if (rho > scallop && rho <= 0.885) {
                        here = 1.0;
                    }
                    // ink counts covered samples out of 9, and that coverage fraction becomes the
                    // blend weight.
                    ink += here;
                }
            }
            image.at(px, py) = blend(porcelain, cobalt, ink / (kSamples * kSamples));
        }
    }
    return image;
}

Image paintScarf() {
    // Mint and cream stripes across the scarf, with knit rows; 24 x 8.
    Image image(24, 8);
    const Rgba mint{0.42, 0.76, 0.62, 1.0};
    const Rgba cream{0.99, 0.96, 0.88, 1.0};
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // The left 12 columns are mint and the right 12 are cream; odd rows are darkened by 7%
            // to suggest knit rows.
            Rgba c = x < 12 ? mint : cream;
            const double knit = (y % 2 == 0) ? 1.0 : 0.93;
            image.at(x, y) = {c[0] * knit, c[1] * knit, c[2] * knit, 1.0};
        }
    }
    return image;
}

}  // namespace plimbo::makedefault
