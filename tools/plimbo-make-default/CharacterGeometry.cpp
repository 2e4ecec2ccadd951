// The skeleton and the meshes of the default character in its bind pose,
// with their materials and joint weights.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <stdexcept>

#include "BodyShape.h"
#include "Character.h"
#include "Palette.h"
#include "StableMath.h"

namespace plimbo::makedefault {

namespace {

constexpr Rgb kCustard = palette::kCustard;
constexpr Rgb kCustardDeep{0.97, 0.73, 0.36};
constexpr Rgb kCaramel{0.64, 0.31, 0.07};
// Distance along the arm from the shoulder to the elbow joint; armWeights centres its 1.8-wide
// blend between arm and elbow on it.
constexpr double kArmUpper = 3.8;
constexpr double kArmTilt = 50.0;  // degrees below horizontal, in the bind pose
// x is mirrored per side, and y sets the belly joint's height, so the belly joint sits at the
// shoulders.
constexpr Vec3 kShoulder{15.6, -12.0, 1.6};
const Vec3 kFoot{7.2, -21.8, 13.3};
// The head joint sits this far above the belly joint (at shoulder height),
// the top joint this far above the head joint.
constexpr double kHeadRise = 9.0;
constexpr double kTopRise = 14.0;
// World height of the top joint: -12 + 9 + 14 = 11. fx_mark's offset is taken against it.
constexpr double kTopJointY = kShoulder.y + kHeadRise + kTopRise;
// Where the exclamation mark stands, and the middle of the two hearts.
const Vec3 kMarkBase{12.5, 15.6, 5.0};
// Midway between the two hearts makeHearts places, at (-12.5, 16.5, 4) and (-16.5, 21, 2), with y
// rounded.
const Vec3 kHeartsCentre{-14.5, 18.7, 3.0};

Rgb scaled(const Rgb& c, double s) {
    return {c[0] * s, c[1] * s, c[2] * s};
}

// Weights of anything attached to the body: by height, from the waist up to
// the top of the head, blended smoothly so the pudding bends softly.
std::vector<SkinInfluence> bodyWeights(double y) {
    struct Band {
        double from;
        double to;
        int lower;
        int upper;
    };
    // Between bands one joint takes everything: the belly alone from -14 to -11, and the head
    // alone from -5 to 5.
    static const Band bands[] = {
        {-19.0, -14.0, kWaist, kBelly}, {-11.0, -5.0, kBelly, kHead}, {5.0, 11.0, kHead, kTop}};
    if (y <= bands[0].from) {
        return {{kWaist, 1.0}};
    }
    // The first band whose top lies above y decides, and y already past its bottom blends. For y =
    // -8, smoothstep(-11, -5, -8) = 0.5 gives belly and head half each. y = -12 falls before the
    // second band and goes to the belly alone.
    for (std::size_t i = 0; i < 3; ++i) {
        const Band& band = bands[i];
        if (y < band.to) {
            if (y <= band.from) {
                return {{band.lower, 1.0}};
            }
            const double t = smoothstep(band.from, band.to, y);
            return {{band.lower, 1.0 - t}, {band.upper, t}};
        }
    }
    // From y = 11 up, only the top joint moves the point.
    return {{kTop, 1.0}};
}

// along is the distance from the shoulder along the arm. The elbow takes over between 2.9 and 4.7;
// outside that span a single influence is returned instead of a pair with one zero weight.
std::vector<SkinInfluence> armWeights(double along, int arm, int elbow) {
    const double t = smoothstep(kArmUpper - 0.9, kArmUpper + 0.9, along);
    if (t <= 0.0) {
        return {{arm, 1.0}};
    }
    if (t >= 1.0) {
        return {{elbow, 1.0}};
    }
    return {{arm, 1.0 - t}, {elbow, t}};
}

// Overwrites the weights of the part's vertex range by evaluating the rule at each bind-pose
// position. mesh.weights must already hold an entry for each of those vertices.
void weightPart(MeshData& mesh, const MeshPart& part,
                const std::function<std::vector<SkinInfluence>(Vec3)>& weights) {
    for (int i = part.firstVertex; i < part.firstVertex + part.vertexCount; ++i) {
        mesh.weights[i] = weights(mesh.positions[i]);
    }
}

void weightAll(MeshData& mesh, const std::function<std::vector<SkinInfluence>(Vec3)>& weights) {
    // {first vertex, vertex count}, covering every vertex of the mesh.
    weightPart(mesh, {0, mesh.vertexCount()}, weights);
}

auto byHeight = [](Vec3 p) { return bodyWeights(p.y); };
// Returns a rule that binds every vertex to one joint at full weight.
auto rigid(int joint) {
    return [joint](Vec3) { return std::vector<SkinInfluence>{{joint, 1.0}}; };
}

// Turns the faces added since `firstFace` around when they enclose a
// negative volume, so every closed part faces outward.
void orientOutward(MeshData& mesh, std::size_t firstFace) {
    // Sums a · (b × c) over a fan of triangles from each face's first corner. This is six times
    // the signed volume enclosed, measured from the origin, and for a closed part it does not
    // depend on where the origin lies.
    double volume = 0.0;
    for (std::size_t f = firstFace; f < mesh.faces.size(); ++f) {
        const auto& face = mesh.faces[f];
        const Vec3 a = mesh.positions[face[0].vertex];
        for (std::size_t c = 1; c + 1 < face.size(); ++c) {
            volume +=
                dot(a, cross(mesh.positions[face[c].vertex], mesh.positions[face[c + 1].vertex]));
        }
    }
    // Reversing the corner list flips each face's winding; each corner keeps its own vertex and uv
    // index, and only their order changes.
    if (volume < 0.0) {
        for (std::size_t f = firstFace; f < mesh.faces.size(); ++f) {
            std::reverse(mesh.faces[f].begin(), mesh.faces[f].end());
        }
    }
}

template <typename Build>
MeshPart closedPart(MeshData& mesh, Build build) {
    // Only faces from firstFace on are checked and turned, so parts built earlier into the same
    // mesh keep their own orientation. Each build must add a closed part for the volume's sign to
    // mean inside or outside.
    const std::size_t firstFace = mesh.faces.size();
    const MeshPart part = build();
    orientOutward(mesh, firstFace);
    return part;
}

Material plain(Rgb color, Rgb specular, double power, double edge) {
    Material m;
    m.color = color;
    // Ambient is a fixed 55 % of the colour, the same share textured parts use.
    m.ambient = scaled(color, 0.55);
    m.specular = specular;
    m.cosinePower = power;
    m.edgeLevel = edge;
    return m;
}

// A texture modulates the lit colour, so a textured part gets a white
// material whose ambient share matches the untextured custard around it.
Material textured(const std::string& texture, double edge) {
    Material m;
    m.color = {1.0, 1.0, 1.0};
    m.ambient = {0.55, 0.55, 0.55};
    m.texture = texture;
    m.edgeLevel = edge;
    return m;
}

// side +1 points toward +x and -1 toward -x, both kArmTilt degrees below horizontal; side +1 gives
// about (0.643, -0.766, 0).
Vec3 armDirection(int side) {
    const double a = degreesToRadians(kArmTilt);
    return {side * stableCos(a), -stableSin(a), 0.0};
}

// The little arm: a plump stub from the shoulder that swells into a round
// mitten of a hand, with no wrist to speak of (a narrow wrist makes the arm
// read as a bone). Beyond the hand's centre it closes as a half sphere.
constexpr double kHandCentre = 6.9;

double armRadiusToHand(double h) {
    const double shoulder = 2.05;
    // Behind the shoulder (h < 0), a sphere of radius 2.05 rounds the stub down to zero at h =
    // -2.05. In front, the stub widens from 2.05 to 2.15 at the hand centre.
    const double stub = h < 0.0 ? std::sqrt(std::max(0.0, shoulder * shoulder - h * h))
                                : mix(shoulder, 2.15, h / kHandCentre);
    const double handRadius = 2.35;
    const double d = h - kHandCentre;
    // The hand is a sphere of radius 2.35 around kHandCentre, and is zero more than 2.35 away from
    // it.
    const double hand = std::sqrt(std::max(0.0, handRadius * handRadius - d * d));
    // Smooth maximum over a wide blend: the stub flows into the hand.
    const double k = 1.3;
    // Where the two differ by k or more, blend is 0 or 1 and the larger wins; near equality the
    // bump k · blend · (1 - blend) adds up to k / 4. At h = kHandCentre: stub 2.15, hand 2.35,
    // blend ≈ 0.577, radius ≈ 2.27 + 0.32 ≈ 2.58.
    const double blend = clamp01(0.5 + 0.5 * (hand - stub) / k);
    return mix(stub, hand, blend) + k * blend * (1.0 - blend);
}

// Tip of the hand: the centre plus that radius, about 6.9 + 2.58 = 9.48.
double armEnd() {
    return kHandCentre + armRadiusToHand(kHandCentre);
}

double armRadius(double h) {
    if (h <= kHandCentre) {
        return armRadiusToHand(h);
    }
    const double cap = armRadiusToHand(kHandCentre);
    // Past the centre, the radius follows a quarter circle of the centre's radius, reaching 0 at
    // armEnd and staying 0 beyond it.
    const double t = std::min(1.0, (h - kHandCentre) / cap);
    return cap * std::sqrt(std::max(0.0, 1.0 - t * t));
}

MeshData makeArm(const std::string& name, int side, int arm, int elbow) {
    MeshData mesh;
    mesh.name = name;
    mesh.material = plain(kCustard, {0.55, 0.55, 0.5}, 28.0, 0.28);
    const Vec3 shoulder{side * kShoulder.x, kShoulder.y, kShoulder.z};
    // The weights below measure each vertex's distance from the shoulder along frame.ey.
    const Frame frame = frameAlong(shoulder, armDirection(side), {0.0, 0.0, 1.0});
    std::vector<ProfilePoint> profile;
    // Starts at -2.05, the shoulder sphere's radius, where armRadius is already 0.
    const double start = -2.05;
    const double end = armEnd();
    const int rows = 24;
    for (int j = 0; j <= rows; ++j) {
        // Rows crowd toward both ends, so the hand ends round, not cut off.
        const double t = 0.5 - 0.5 * stableCos(kPi * static_cast<double>(j) / rows);
        // The span is 2.05 + 9.48 ≈ 11.53, so the first step is 11.53 · 0.0043 ≈ 0.05 units,
        // against 0.48 for even spacing.
        const double h = mix(start, end, t);
        // End rows are pinned to radius 0, so the revolved arm closes in a point at both ends.
        profile.push_back({j == 0 || j == rows ? 0.0 : armRadius(h), h});
    }
    closedPart(mesh, [&] {
        return addRevolve(mesh, frame, profile, 14, [](double u, double v) { return Uv{u, v}; });
    });
    // Each vertex's projection on the arm axis picks the arm, the elbow or a blend of both.
    weightAll(mesh, [&](Vec3 p) { return armWeights(dot(p - shoulder, frame.ey), arm, elbow); });
    return mesh;
}

// Dense body outline with arc length measured from the top centre.
struct Outline {
    std::vector<ProfilePoint> points;
    // Arc length from each point to the last one, the top pole: fromTop.back() is 0 and
    // fromTop.front() is the whole outline's length.
    std::vector<double> fromTop;

    explicit Outline(int rows) : points(bodyProfile(rows)) {
        fromTop.assign(points.size(), 0.0);
        // Runs i from size - 2 down to 0, each step adding the segment to the point above.
        for (std::size_t i = points.size() - 1; i-- > 0;) {
            const double dr = points[i + 1].radius - points[i].radius;
            const double dy = points[i + 1].height - points[i].height;
            fromTop[i] = fromTop[i + 1] + std::sqrt(dr * dr + dy * dy);
        }
    }
    // Point and outward normal (radial, vertical) at arc length s from the top.
    void at(double s, ProfilePoint& point, double& nr, double& ny) const {
        // Walks down from the top keeping fromTop[i] <= s, and stops once the next lower point
        // lies beyond s, so s falls in [fromTop[i], fromTop[i - 1]). Each call scans from the top
        // again.
        std::size_t i = points.size() - 1;
        while (i > 0 && fromTop[i - 1] <= s) {
            --i;
        }
        // Segment from points[i - 1] (lower) to points[i] (upper).
        if (i == 0) {
            // An s at or past the whole length lands on the last segment, where t clamps to 1 and
            // gives the bottom pole.
            i = 1;
        }
        // t runs from 0 at the upper point i to 1 at the lower point i - 1.
        const double span = fromTop[i - 1] - fromTop[i];
        const double t = span > 0.0 ? clamp01((s - fromTop[i]) / span) : 0.0;
        point = {mix(points[i].radius, points[i - 1].radius, t),
                 mix(points[i].height, points[i - 1].height, t)};
        // Same (dy, -dr) rule as sideLine, with the segment taken upward, so on the side nr > 0
        // and ny > 0.
        const double dr = points[i].radius - points[i - 1].radius;
        const double dy = points[i].height - points[i - 1].height;
        const double l = std::sqrt(dr * dr + dy * dy);
        nr = dy / l;
        ny = -dr / l;
    }
    double sideStart() const {
        // Arc length from the top to where the upper rounded edge meets the side.
        for (std::size_t i = points.size(); i-- > 0;) {
            // Scanning from the top, the first point below height kTopY - kCorner (7 with the
            // constants) gives the arc length returned.
            if (points[i].height < body::kTopY - body::kCorner) {
                return fromTop[i];
            }
        }
        // If no point lies that low, the whole outline's length is returned.
        return fromTop.front();
    }
};

// The custard's skin: the face texture is a pale cream with the face painted
// on, tinted by the material colour to custard. Where the specular highlight
// saturates the lighting, the tint no longer holds and the custard shines
// cream, as glossy pudding does.
Material custardSkin() {
    Material m = textured("face.tga", 0.35);
    m.color = palette::custardTint();
    m.ambient = scaled(m.color, 0.55);
    m.specular = {0.7, 0.7, 0.7};
    m.cosinePower = 30.0;
    m.tintTexture = true;
    return m;
}

MeshData makeBody() {
    MeshData mesh;
    mesh.name = "body";
    mesh.material = custardSkin();
    // 37 points for kProfileRows = 36; rows is the index of the last one.
    const auto profile = bodyProfile(body::kProfileRows);
    const auto rows = static_cast<double>(profile.size() - 1);
    // Columns start at the back, so the texture's seam is out of sight.
    closedPart(mesh, [&] {
        return addRevolve(
            mesh, Frame{}, profile, body::kSegments,
            [&](double u, double v) {
                // v · rows + 0.5 rounds v to the nearest profile row and reads that row's exact
                // height, so v follows the profile's uneven row spacing.
                const double y = profile[static_cast<std::size_t>(v * rows + 0.5)].height;
                // u from 0 to 1 becomes -180 to 180 degrees. u = 0.5 is the front and lands on
                // face u 0.5.
                return Uv{faceTextureU(360.0 * u - 180.0), faceTextureV(y)};
            },
            0.5);
    });
    weightAll(mesh, byHeight);
    return mesh;
}

// Eyelids: a strip along the top of each eye when open, the whole eye when
// closed. Both shapes share one topology; the blend shape moves between them.
MeshData makeLids(const std::string& name, bool closed) {
    MeshData mesh;
    mesh.name = name;
    mesh.parent = "body";
    mesh.material = custardSkin();
    mesh.material.texture = "lid_texture";
    mesh.material.edgeLevel = 0.0;
    mesh.closed = false;
    // buildMeshes replaces these normals with the body side's normal at each vertex's angle.
    mesh.onBodySide = true;
    for (int side : {-1, 1}) {
        const double centreX = side * body::kEyeX;
        // The lid reaches 0.25 past each side of the eye. There c is 0, so those columns lie on a
        // thin line from kEyeY - 0.3 to kEyeY + 0.45 in both shapes.
        const double a = body::kEyeHalfWidth + 0.25;
        GridLayout plan;
        plan.columns = 10;
        plan.rows = 4;
        addGrid(
            mesh, plan,
            [&](double u, double v) {
                const double x = mix(-a, a, u);
                const double c = std::sqrt(
                    std::max(0.0, 1.0 - (x * x) / (body::kEyeHalfWidth * body::kEyeHalfWidth)));
                // The upper edge follows the eye's elliptical outline, 0.45 above it.
                const double top = body::kEyeY + body::kEyeHalfHeight * c + 0.45;
                // Open, the lower edge sits 0.3 under the eye's upper outline; closed, it sits 0.3
                // under the lower outline, so the lid covers the whole eye.
                const double bottom = closed ? body::kEyeY - body::kEyeHalfHeight * c - 0.3
                                             : body::kEyeY + body::kEyeHalfHeight * c - 0.3;
                // Row 1 sits a fixed 0.3 above the lower edge in both shapes, so
                // the lash line keeps its thickness when the lid closes.
                double y = 0.0;
                // Rounding v · 4 gives the row number 0 to 4, so both shapes place the same rows
                // alike.
                const int row = static_cast<int>(v * 4 + 0.5);
                if (row == 0) {
                    y = bottom;
                } else {
                    const double lash = std::min(bottom + 0.3, top);
                    y = mix(lash, top, (row - 1) / 3.0);
                }
                // Lifted 0.11 out along the side normal, off the body surface it lies on.
                return sidePoint(angleForArc(centreX + x, y), y, 0.11);
            },
            [&](double u, double v) {
                const int row = static_cast<int>(v * 4 + 0.5);
                // Clear of the picture's edges: it repeats, and the lash line would
                // bleed in at the top.
                return Uv{u, row == 0 ? 0.04 : mix(0.25, 0.92, (row - 1) / 3.0)};
            });
    }
    weightAll(mesh, byHeight);
    return mesh;
}

// D-shaped patch in front of the painted mouth.
MeshData makeMouthPatch(const std::string& name, double halfWidth, double top, double depth,
                        double offset, Rgb color) {
    MeshData mesh;
    mesh.name = name;
    mesh.parent = "body";
    mesh.material = plain(color, {0.35, 0.3, 0.3}, 30.0, 0.0);
    mesh.closed = false;
    mesh.onBodySide = true;
    GridLayout plan;
    plan.columns = 10;
    plan.rows = 4;
    addGrid(
        mesh, plan,
        [&](double u, double v) {
            const double s = mix(-1.0, 1.0, u);
            const double x = s * halfWidth;
            // The top edge is straight at height top, and the lower edge sags by depth along a
            // half ellipse, deepest at the centre and meeting the top at both ends. For
            // mouth_open, with halfWidth 1.45, top -2.95 and depth 2.2, it reaches down to -5.15.
            const double bottom = top - depth * std::sqrt(std::max(0.0, 1.0 - s * s));
            const double y = mix(bottom, top, v);
            // x is arc length from the front at each row's height, so the patch keeps its width on
            // the sloping side. offset is 0.12 for the mouth and 0.15 for the tongue, which stands
            // in front of it.
            return sidePoint(angleForArc(x, y), y, offset);
        },
        [](double u, double v) {
            return Uv{u, v};
        });
    weightAll(mesh, byHeight);
    return mesh;
}

// Angle around the body in degrees, how much arc length the drip adds below the side start, and
// the half-width in degrees over which it fades.
struct Drip {
    double degrees;
    double length;
    double width;
};

MeshData makeCaramel() {
    MeshData mesh;
    mesh.name = "caramel";
    mesh.parent = "body";
    mesh.material = plain(kCaramel, {0.95, 0.9, 0.8}, 80.0, 0.3);
    mesh.material.ambient = scaled(kCaramel, 0.6);
    mesh.closed = false;
    // A dense outline, so at() interpolates close to the true curves.
    const Outline outline(2000);
    const double sideStart = outline.sideStart();
    // Drips stay short over the face and run longer at the sides and back.
    static const Drip drips[] = {{0.0, 0.9, 9.0},    {38.0, 4.2, 13.0},  {80.0, 2.8, 11.0},
                                 {122.0, 5.0, 14.0}, {165.0, 3.4, 12.0}, {205.0, 5.4, 14.0},
                                 {250.0, 3.0, 11.0}, {292.0, 4.6, 14.0}, {328.0, 3.2, 12.0}};
    auto edge = [&](double degrees) {
        double extra = 0.6;
        for (const Drip& drip : drips) {
            double d = std::fabs(degrees - drip.degrees);
            // Distance around the circle, so a drip near 0 degrees also reaches angles near 360.
            d = std::min(d, 360.0 - d);
            if (d < drip.width) {
                // Round-ended drops rather than points.
                const double t = d / drip.width;
                // (1 - t²)^0.6 is 1 at the drip's centre and 0 at its width. At 0 degrees only the
                // first drip counts: 0.6 + 0.9 = 1.5. At 122 degrees: 0.6 + 5.0 = 5.6.
                extra += drip.length * std::pow(1.0 - t * t, 0.6);
            }
        }
        // Arc length from the top centre to the lip at this angle: the caramel covers the outline
        // down to the side start and this much further.
        return sideStart + extra;
    };
    GridLayout plan;
    plan.columns = 2 * body::kSegments;  // drips need the finer steps
    plan.rows = 13;
    plan.wrapU = true;
    // v = 1 gives fromEdge = length and s = 0, the top centre, so the pole sits at that end; v = 0
    // is the lip.
    plan.poleAtEnd = true;
    auto surface = [&](double u, double v) {
        const double degrees = 360.0 * u;
        const double length = edge(degrees);
        // Rows crowd toward the lip, whose rounding catches the outline.
        const double w = std::pow(v, 1.6);
        const double fromEdge = length * w;
        const double s = length - fromEdge;
        ProfilePoint point;
        double nr = 0.0;
        double ny = 0.0;
        outline.at(s, point, nr, ny);
        double thickness = body::kCaramelThickness;
        // Within 1 unit of the lip, the thickness follows a quarter circle from -0.08 at the lip,
        // just inside the body, to the full kCaramelThickness.
        if (fromEdge < 1.0) {
            const double e = 1.0 - fromEdge;
            thickness =
                -0.08 + (body::kCaramelThickness + 0.08) * std::sqrt(std::max(0.0, 1.0 - e * e));
        }
        // Offset along the outline's own normal, so the layer stays parallel to the body over the
        // rounded edge.
        const double r = point.radius + nr * thickness;
        const double y = point.height + ny * thickness;
        const double a = degreesToRadians(degrees);
        // Same angle convention as sideNormalAt: 0 degrees toward +z.
        return Vec3{r * stableSin(a), y, r * stableCos(a)};
    };
    addGrid(mesh, plan, surface, [](double u, double v) { return Uv{u, v}; });
    weightAll(mesh, byHeight);
    // Vertex colours darken the drip tips; they show where lighting is off.
    for (const Vec3& p : mesh.positions) {
        // t grows as p.y drops from kTopY - 2 toward kTopY - 9, so the lower parts of the drips
        // shade darker.
        const double t = smoothstep(body::kTopY - 2.0, body::kTopY - 9.0, p.y);
        mesh.vertexColors.push_back(
            {mix(kCaramel[0], 0.36, t), mix(kCaramel[1], 0.15, t), mix(kCaramel[2], 0.03, t), 1.0});
    }
    // corner.uv = -1 marks a corner without texture coordinates, matching the emptied uvs.
    mesh.uvs.clear();
    for (auto& face : mesh.faces) {
        for (auto& corner : face) {
            corner.uv = -1;
        }
    }
    return mesh;
}

MeshData makeFeet() {
    MeshData mesh;
    mesh.name = "feet";
    mesh.material = plain(kCustardDeep, {0.5, 0.5, 0.45}, 24.0, 0.28);
    // side +1 is the foot at +x, bound to foot_L; -1 is bound to foot_R.
    for (int side : {1, -1}) {
        const Vec3 centre{side * kFoot.x, kFoot.y, kFoot.z};
        Frame frame;
        frame.origin = centre;
        const MeshPart part = closedPart(mesh, [&] {
            return addEllipsoid(mesh, frame, {4.3, 2.45, 5.6}, 16, 8);
        });
        weightPart(mesh, part, rigid(side > 0 ? kFootL : kFootR));
    }
    return mesh;
}

MeshData makePlate() {
    MeshData mesh;
    mesh.name = "plate";
    mesh.material = textured("plate.tga", 0.3);
    mesh.material.specular = {0.85, 0.85, 0.85};
    mesh.material.cosinePower = 60.0;
    mesh.picking = "none";
    const double floor = body::kFloorY;
    // From the bottom centre out under the rim, over its lip and back in along the top to the
    // centre, so the revolve closes at both poles.
    const std::vector<ProfilePoint> profile = {
        {0.0, floor - 1.2},   {8.0, floor - 1.2},  {16.0, floor - 1.2},  {17.0, floor - 1.0},
        {20.5, floor - 0.8},  {22.0, floor - 0.3}, {22.4, floor + 0.3},  {22.2, floor + 0.8},
        {21.6, floor + 0.95}, {20.9, floor + 0.6}, {19.6, floor + 0.05}, {17.5, floor - 0.1},
        {12.0, floor - 0.1},  {6.0, floor - 0.1},  {0.0, floor - 0.1}};
    const double outer = 22.4;
    const auto rows = static_cast<double>(profile.size() - 1);
    closedPart(mesh, [&] {
        return addRevolve(mesh, Frame{}, profile, 36, [&](double u, double v) {
            const auto& p = profile[static_cast<std::size_t>(v * rows + 0.5)];
            const double a = 2.0 * kPi * u;
            // Planar disc mapping seen from above: the rim's outer radius 22.4 reaches 0.5 from
            // the texture centre, and a point at radius 11.2 reaches 0.25.
            const double r = p.radius / outer * 0.5;
            return Uv{0.5 + r * stableSin(a), 0.5 + r * stableCos(a)};
        });
    });
    // Bound to the root alone, so the plate does not follow the body's bending.
    weightAll(mesh, rigid(kRoot));
    return mesh;
}

MeshData makeBeret() {
    MeshData mesh;
    mesh.name = "beret";
    mesh.material = plain({0.16, 0.2, 0.42}, {0.15, 0.15, 0.2}, 8.0, 0.3);
    mesh.picking = "none";
    // Tilted only a little, and low enough that its rim rests on the top all
    // round: a steeper tilt would lift one side off the head.
    const Vec3 axis = normalized({0.12, 1.0, -0.04});
    const Frame frame = frameAlong({1.4, 12.3, -0.6}, axis, {0.0, 0.0, 1.0});
    closedPart(mesh, [&] { return addEllipsoid(mesh, frame, {12.6, 3.7, 12.6}, 28, 9); });
    Frame stem = frame;
    // 3.7 along the axis, the same as the ellipsoid's middle radius, puts the stem on the beret's
    // crown.
    stem.origin = frame.origin + axis * 3.7;
    closedPart(mesh, [&] { return addEllipsoid(mesh, stem, {0.6, 1.0, 0.6}, 10, 5); });
    // Hats ride on the top joint only, so they move with it as one piece.
    weightAll(mesh, rigid(kTop));
    return mesh;
}

constexpr double kCrownBase = 12.0;
constexpr double kCrownRadius = 6.6;

double crownHeight(double degrees) {
    double phase = degrees / 72.0;
    phase -= std::floor(phase);
    // phase is the fraction of each 72-degree step, and s is a triangle wave that is 0 at
    // multiples of 72.
    const double s = 1.0 - std::fabs(phase * 2.0 - 1.0);  // 1 at 36, 108, ... degrees
    // Heights run from 2.2 between the points to 4.8 at the five tips. At 18 degrees, s = 0.5
    // gives about 3.12.
    return 2.2 + 2.6 * std::pow(s, 1.5);
}

MeshData makeCrown() {
    MeshData mesh;
    mesh.name = "crown";
    mesh.material = plain({1.0, 0.76, 0.22}, {1.0, 0.95, 0.7}, 90.0, 0.25);
    mesh.material.ambient = {0.5, 0.36, 0.1};
    mesh.picking = "none";
    GridLayout plan;
    plan.columns = 40;
    plan.rows = 6;
    plan.wrapU = true;
    plan.wrapV = true;
    closedPart(mesh, [&] {
        return addGrid(
            mesh, plan,
            [&](double u, double v) {
                const double degrees = 360.0 * u;
                const double height = crownHeight(degrees);
                const double phi = 2.0 * kPi * v;
                const double c = stableCos(phi);
                const double s = stableSin(phi);
                // Signed square roots of cos and sin square off the tube's cross-section: 0.3
                // either side radially, and the full band height vertically, from kCrownBase to
                // kCrownBase + height.
                const double radial = (c < 0.0 ? -1.0 : 1.0) * std::sqrt(std::fabs(c)) * 0.3;
                const double vertical = (s < 0.0 ? -1.0 : 1.0) * std::sqrt(std::fabs(s));
                const double y = kCrownBase + height * 0.5 * (1.0 + vertical);
                // The band flares a little toward the top.
                const double r = kCrownRadius + radial + 0.08 * (y - kCrownBase);
                const double a = degreesToRadians(degrees);
                return Vec3{r * stableSin(a), y, r * stableCos(a)};
            },
            [](double u, double v) {
                return Uv{u, v};
            });
    });
    weightAll(mesh, rigid(kTop));
    return mesh;
}

MeshData makeCrownGems() {
    MeshData mesh;
    mesh.name = "crown_gems";
    mesh.material = plain({0.85, 0.06, 0.2}, {1.0, 0.9, 0.9}, 100.0, 0.0);
    mesh.picking = "none";
    for (int k = 0; k < 5; ++k) {
        const double degrees = 36.0 + 72.0 * k;
        const double a = degreesToRadians(degrees);
        // Gems sit 0.35 above the five tips, with the band's flare applied so they stay on its
        // surface.
        const double y = kCrownBase + crownHeight(degrees) + 0.35;
        const double r = kCrownRadius + 0.08 * (y - kCrownBase);
        Frame frame;
        frame.origin = {r * stableSin(a), y, r * stableCos(a)};
        closedPart(mesh, [&] { return addEllipsoid(mesh, frame, {0.7, 0.7, 0.7}, 8, 5); });
    }
    Frame front;
    // A larger gem on the front of the band, 0.45 out from its base radius.
    front.origin = {0.0, kCrownBase + 1.2, kCrownRadius + 0.45};
    closedPart(mesh, [&] { return addEllipsoid(mesh, front, {1.05, 1.05, 0.6}, 10, 5); });
    weightAll(mesh, rigid(kTop));
    return mesh;
}

MeshData makeCatEars(bool inner) {
    MeshData mesh;
    mesh.name = inner ? "catears_inner" : "catears";
    mesh.material = inner ? plain({1.0, 0.6, 0.66}, {0.2, 0.2, 0.2}, 10.0, 0.0)
                          : plain({0.55, 0.27, 0.08}, {0.5, 0.45, 0.4}, 30.0, 0.3);
    mesh.picking = "none";
    for (int side : {1, -1}) {
        const Vec3 axis = normalized({side * 0.38, 1.0, -0.05});
        // The ears lean outward by 0.38 per unit of height and stand at ±7.6 on the top.
        Frame frame = frameAlong({side * 7.6, 11.4, -0.8}, axis, {0.0, 0.0, 1.0});
        const double width = inner ? 2.0 : 3.3;
        const double depth = inner ? 0.55 : 1.7;
        const double height = inner ? 4.8 : 6.4;
        if (inner) {
            // The inner ear moves forward along ez before ez is scaled below, so the shift is not
            // stretched by depth.
            frame.origin = frame.origin + frame.ez * 1.25 + axis * 0.6;
        }
        // Scaling ex and ez stretches the profile's unit radius into width by depth, which makes
        // the ear flat.
        frame.ex = frame.ex * width;
        frame.ez = frame.ez * depth;
        std::vector<ProfilePoint> profile;
        const int rows = 9;
        for (int j = 0; j <= rows; ++j) {
            const double t = static_cast<double>(j) / rows;
            const double h = mix(-0.8, height, t);
            // Below h = 0, a quarter ellipse of height 0.8 rounds the base; above it, the radius
            // tapers from 1 to 0.1 at the tip.
            double r = h < 0.0 ? std::sqrt(std::max(0.0, 1.0 - (h / 0.8) * (h / 0.8)))
                               : mix(1.0, 0.1, std::pow(h / height, 0.9));
            // Both end rows close to a point.
            if (j == 0 || j == rows) {
                r = 0.0;
            }
            profile.push_back({r, h});
        }
        closedPart(mesh, [&] {
            return addRevolve(mesh, frame, profile, 10, [](double u, double v) {
                return Uv{u, v};
            });
        });
    }
    weightAll(mesh, rigid(kTop));
    return mesh;
}

MeshData makeRibbon() {
    MeshData mesh;
    mesh.name = "ribbon";
    mesh.material = plain({0.98, 0.4, 0.56}, {0.5, 0.45, 0.45}, 24.0, 0.25);
    mesh.picking = "none";
    const double degrees = -38.0;
    const double a = degreesToRadians(degrees);
    // On the upper rounded edge, a little outside the caramel.
    const Vec3 radial{stableSin(a), 0.0, stableCos(a)};
    const Vec3 normal = normalized(radial + Vec3{0.0, 1.1, 0.0});
    // Placed at -38 degrees: 12.6 out and 10.6 up, then 1.0 further along the tilted normal.
    const Vec3 centre = radial * 12.6 + Vec3{0.0, 10.6, 0.0} + normal * 1.0;
    const Vec3 tangent{stableCos(a), 0.0, -stableSin(a)};
    for (int side : {-1, 1}) {
        // Each loop leans along the tangent toward its side and a little upward, with its centre
        // 2.4 from the knot.
        const Vec3 axis = normalized(tangent * side + Vec3{0.0, 0.35, 0.0});
        const Frame loop = frameAlong(centre + axis * 2.4, axis, normal);
        closedPart(mesh, [&] { return addEllipsoid(mesh, loop, {1.55, 2.5, 0.85}, 12, 7); });
        const Vec3 down = normalized(tangent * (0.45 * side) + Vec3{0.0, -1.0, 0.0});
        const Frame tail = frameAlong(centre + down * 1.7, down, normal);
        closedPart(mesh, [&] { return addEllipsoid(mesh, tail, {0.7, 1.6, 0.35}, 8, 5); });
    }
    Frame knot = frameAlong(centre + normal * 0.3, normal, {0.0, 1.0, 0.0});
    closedPart(mesh, [&] { return addEllipsoid(mesh, knot, {1.05, 0.8, 1.05}, 10, 5); });
    // Weighted by height like the body, so the ribbon bends with the surface under it.
    weightAll(mesh, byHeight);
    return mesh;
}

constexpr double kScarfY = -7.7;

MeshData makeScarf() {
    MeshData mesh;
    mesh.name = "scarf";
    mesh.material = textured("scarf_texture", 0.28);
    mesh.material.specular = {0.1, 0.1, 0.1};
    mesh.material.cosinePower = 6.0;
    mesh.picking = "none";
    GridLayout plan;
    plan.columns = 36;
    plan.rows = 6;
    plan.wrapU = true;
    plan.wrapV = true;
    // The tube's centre ring stands 0.5 outside the body side at kScarfY. Its cross-section is an
    // ellipse, 0.75 radially by 1.25 vertically.
    const double ring = sideRadius(kScarfY) + 0.5;
    closedPart(mesh, [&] {
        return addGrid(
            mesh, plan,
            [&](double u, double v) {
                const double a = 2.0 * kPi * u;
                const double phi = 2.0 * kPi * v;
                const double r = ring + 0.75 * stableCos(phi);
                const double y = kScarfY + 1.25 * stableSin(phi);
                return Vec3{r * stableSin(a), y, r * stableCos(a)};
            },
            [](double u, double v) {
                // u · 8 repeats the scarf texture eight times around.
                return Uv{u * 8.0, v};
            });
    });
    const double knotDegrees = 34.0;
    const Vec3 outward = sideNormalAt(knotDegrees);
    // Knot 1.35 out from the side at 34 degrees, oriented by the side normal there.
    const Vec3 knotCentre = sidePoint(knotDegrees, kScarfY, 1.35);
    Frame knot = frameAlong(knotCentre, {0.0, 1.0, 0.0}, outward);
    closedPart(mesh, [&] { return addEllipsoid(mesh, knot, {1.6, 1.45, 1.0}, 12, 6); });
    for (int side : {1, -1}) {
        const Vec3 down = normalized(Vec3{0.32 * side, -1.0, 0.0});
        // Tails hang 3.0 below the knot and slant apart by 0.32 per unit of drop, one to each
        // side.
        const Frame tail = frameAlong(knotCentre + down * 3.0 + outward * 0.25, down, outward);
        closedPart(mesh, [&] { return addEllipsoid(mesh, tail, {1.15, 2.9, 0.42}, 10, 6); });
    }
    weightAll(mesh, byHeight);
    return mesh;
}

MeshData makeGlasses(bool lenses) {
    MeshData mesh;
    mesh.name = lenses ? "glasses_lens" : "glasses";
    mesh.picking = "none";
    if (lenses) {
        mesh.material = plain({0.78, 0.92, 1.0}, {1.0, 1.0, 1.0}, 100.0, 0.0);
        mesh.curveLines.push_back("  transparencyR: 1 1 0.72 0 1 0 1");
    } else {
        mesh.material = plain({0.72, 0.16, 0.2}, {0.6, 0.55, 0.55}, 60.0, 0.2);
    }
    for (int side : {-1, 1}) {
        // Same arc-length position as the eyes the lids cover, so each ring centres on its eye.
        const double degrees = angleForArc(side * body::kEyeX, body::kEyeY);
        const Vec3 normal = sideNormalAt(degrees);
        // 1.1 out along the side normal at the eye's angle.
        const Vec3 centre = sidePoint(degrees, body::kEyeY, 1.1);
        const Frame frame = frameAlong(centre, normal, {0.0, 1.0, 0.0});
        if (lenses) {
            closedPart(mesh, [&] { return addEllipsoid(mesh, frame, {2.6, 0.1, 2.6}, 18, 3); });
        } else {
            closedPart(mesh, [&] { return addTorus(mesh, frame, 2.75, 0.3, 22, 6); });
        }
    }
    if (!lenses) {
        // The bridge sits on the front, 0.5 above the eye line and 1.35 out, lying along x.
        const Vec3 bridgeCentre = sidePoint(0.0, body::kEyeY + 0.5, 1.35);
        const Frame bridge = frameAlong(bridgeCentre, {1.0, 0.0, 0.0}, sideNormalAt(0.0));
        closedPart(mesh, [&] { return addEllipsoid(mesh, bridge, {0.26, 3.1, 0.26}, 8, 8); });
    }
    weightAll(mesh, byHeight);
    return mesh;
}

// Pick proxies: invisible, a little larger than what they stand for.
MeshData makeBodyProxy(const std::string& name, const std::string& picking, bool upper) {
    MeshData mesh;
    mesh.name = name;
    mesh.picking = picking;
    // The same name as picking, which matches the joint names head, belly, arm_L and arm_R.
    mesh.action = picking;
    mesh.material = plain({1.0, 1.0, 1.0}, {0.0, 0.0, 0.0}, 1.0, 0.0);
    // cut splits the body into a head proxy above it and a belly proxy below. The outline is grown
    // by 1.8, so each proxy encloses its part of the body.
    constexpr double cut = -8.5;
    const auto outline = bodyProfile(18, 1.8);
    std::vector<ProfilePoint> profile;
    ProfilePoint atCut{};
    // Finds where the outline, running from bottom to top, crosses the cut height, and
    // interpolates its radius there.
    for (std::size_t i = 1; i < outline.size(); ++i) {
        if (outline[i - 1].height < cut && outline[i].height >= cut) {
            const double t =
                (cut - outline[i - 1].height) / (outline[i].height - outline[i - 1].height);
            atCut = {mix(outline[i - 1].radius, outline[i].radius, t), cut};
        }
    }
    // The upper proxy starts with a disc from the axis out to atCut, then follows the outline
    // above. Points less than 0.2 above the cut are left out, so no row lies almost on the disc's
    // rim.
    if (upper) {
        profile.push_back({0.0, cut});
        profile.push_back(atCut);
        for (const auto& p : outline) {
            if (p.height > cut + 0.2) {
                profile.push_back(p);
            }
        }
        // The last outline point is the top pole already.
    } else {
        for (const auto& p : outline) {
            if (p.height < cut - 0.2) {
                profile.push_back(p);
            }
        }
        profile.push_back(atCut);
        // The lower proxy runs up the outline to the cut and comes back to the axis, closing with
        // a disc.
        profile.push_back({0.0, cut});
    }
    closedPart(mesh, [&] {
        return addRevolve(mesh, Frame{}, profile, 14, [](double u, double v) { return Uv{u, v}; });
    });
    weightAll(mesh, byHeight);
    // The belly proxy also gets larger ellipsoids around each foot, bound to the foot joints like
    // the feet themselves.
    if (!upper) {
        for (int side : {1, -1}) {
            Frame frame;
            frame.origin = {side * kFoot.x, kFoot.y, kFoot.z};
            const MeshPart part = closedPart(mesh, [&] {
                return addEllipsoid(mesh, frame, {5.2, 3.2, 6.4}, 8, 4);
            });
            weightPart(mesh, part, rigid(side > 0 ? kFootL : kFootR));
        }
    }
    return mesh;
}

MeshData makeHandProxy(const std::string& name, const std::string& picking, int side, int arm,
                       int elbow) {
    MeshData mesh;
    mesh.name = name;
    mesh.picking = picking;
    mesh.action = picking;
    mesh.material = plain({1.0, 1.0, 1.0}, {0.0, 0.0, 0.0}, 1.0, 0.0);
    const Vec3 shoulder{side * kShoulder.x, kShoulder.y, kShoulder.z};
    const Vec3 direction = armDirection(side);
    // Ellipsoid centred 5.6 along the arm, over the hand, weighted like the arm so it follows the
    // elbow.
    const Frame frame = frameAlong(shoulder + direction * 5.6, direction, {0.0, 0.0, 1.0});
    closedPart(mesh, [&] { return addEllipsoid(mesh, frame, {3.7, 5.4, 3.7}, 10, 6); });
    weightAll(mesh, [&](Vec3 p) { return armWeights(dot(p - shoulder, direction), arm, elbow); });
    return mesh;
}

MeshData makeMark() {
    MeshData mesh;
    mesh.name = "mark";
    mesh.material = plain({1.0, 0.42, 0.16}, {0.6, 0.6, 0.6}, 40.0, 0.25);
    mesh.material.incandescence = {0.55, 0.2, 0.05};
    const Vec3 axis = normalized({-0.28, 1.0, 0.0});
    const Vec3 base = kMarkBase;
    // The bar's centre lies 4.2 up an axis leaning toward -x from the dot at kMarkBase.
    Frame bar = frameAlong(base + axis * 4.2, axis, {0.0, 0.0, 1.0});
    closedPart(mesh, [&] { return addEllipsoid(mesh, bar, {1.0, 2.6, 1.0}, 12, 8); });
    Frame dot;
    dot.origin = base;
    closedPart(mesh, [&] { return addEllipsoid(mesh, dot, {1.05, 1.05, 1.05}, 12, 6); });
    // Bound to fx_mark alone, whose scale pops the mark in and out around kMarkBase.
    weightAll(mesh, rigid(kMarkFx));
    return mesh;
}

// A puffy heart: the classic heart outline, inflated front and back.
MeshPart addHeart(MeshData& mesh, Vec3 centre, double size) {
    // Rings of latitude phi, from -π/2 to π/2, shrink the heart outline by cos phi toward the
    // poles, while z = 0.42 · sin phi puffs it out front and back.
    GridLayout plan;
    plan.columns = 20;
    plan.rows = 6;
    plan.wrapU = true;
    plan.poleAtStart = true;
    plan.poleAtEnd = true;
    return closedPart(mesh, [&] {
        return addGrid(
            mesh, plan,
            [&](double u, double v) {
                const double t = 2.0 * kPi * u;
                const double phi = kPi * (v - 0.5);
                const double rho = stableCos(phi);
                const double s = stableSin(t);
                // The classic curve x = 16 sin³t, y = 13 cos t - 5 cos 2t - 2 cos 3t - cos 4t,
                // divided by 16 and raised by 0.1. t = 0 gives the top dip at y = 5 / 16 + 0.1 ≈
                // 0.41, and t = π gives the tip at -17 / 16 + 0.1 ≈ -0.96.
                const double x = 16.0 * s * s * s / 16.0;
                const double y = (13.0 * stableCos(t) - 5.0 * stableCos(2 * t) -
                                  2.0 * stableCos(3 * t) - stableCos(4 * t)) /
                                     16.0 +
                                 0.1;
                return centre + Vec3{x * rho, y * rho, 0.42 * stableSin(phi)} * size;
            },
            [](double u, double v) {
                return Uv{u, v};
            });
    });
}

MeshData makeHearts() {
    MeshData mesh;
    mesh.name = "hearts";
    mesh.material = plain({1.0, 0.45, 0.62}, {0.7, 0.6, 0.6}, 40.0, 0.2);
    mesh.material.incandescence = {0.25, 0.06, 0.1};
    // The larger, lower heart sits at x = -12.5 and the smaller, higher one at -16.5; both are
    // bound to fx.
    addHeart(mesh, {-12.5, 16.5, 4.0}, 2.7);
    addHeart(mesh, {-16.5, 21.0, 2.0}, 1.8);
    weightAll(mesh, rigid(kFx));
    return mesh;
}

}  // namespace

void buildSkeleton(Character& character) {
    Rig& rig = character.rig;
    // Offsets are from the parent joint. World heights come out as root -24, waist -21.5, belly
    // -12 (shoulder height), head -3 and top 11.
    rig.addJoint("root", -1, {0.0, body::kFloorY, 0.0});
    rig.addJoint("hips", kRoot, {0.0, 0.0, 0.0});
    rig.addJoint("waist", kHips, {0.0, body::kBottomY - body::kFloorY, 0.0});
    rig.addJoint("belly", kWaist, {0.0, kShoulder.y - body::kBottomY, 0.0});
    rig.addJoint("head", kBelly, {0.0, kHeadRise, 0.0});
    rig.addJoint("top", kHead, {0.0, kTopRise, 0.0});
    // Arm frames point along the arm; the left one is turned over so that a
    // positive z rotation lowers either arm and the two mirror each other.
    rig.addJoint("arm_L", kBelly, {kShoulder.x, 0.0, kShoulder.z}, {180.0, 0.0, -kArmTilt});
    // The elbow is kArmUpper along the arm joint's turned x axis, at the centre of the weight
    // blend.
    rig.addJoint("elbow_L", kArmL, {kArmUpper, 0.0, 0.0});
    rig.addJoint("arm_R", kBelly, {-kShoulder.x, 0.0, kShoulder.z}, {0.0, 0.0, -180.0 + kArmTilt});
    rig.addJoint("elbow_R", kArmR, {kArmUpper, 0.0, 0.0});
    rig.addJoint("foot_L", kHips, {kFoot.x, kFoot.y - body::kFloorY, kFoot.z});
    rig.addJoint("foot_R", kHips, {-kFoot.x, kFoot.y - body::kFloorY, kFoot.z});
    // Effect joints sit in the middle of what they carry, so that scaling
    // them grows the hearts and the mark in place.
    rig.addJoint("fx", kRoot, kHeartsCentre - Vec3{0.0, body::kFloorY, 0.0});
    // Relative to the top joint at height kTopJointY, this is (12.5, 4.6, 5.0). fx, under the root
    // at -24, gets (-14.5, 42.7, 3).
    rig.addJoint("fx_mark", kTop, kMarkBase - Vec3{0.0, kTopJointY, 0.0});
    // The joint order must match JointId, since the meshes and the limits refer to joints by those
    // indices.
    assert(rig.jointCount() == kJointCount);
    // Joints the user may bend by dragging their pick proxies (horizontal
    // movement turns the first free axis, vertical movement the second).
    rig.joint(kHead).limits = {{0.0, -40.0, -18.0}, {0.0, 40.0, 18.0}};
    // Limits are {minimum, maximum} per axis, in degrees; x is fixed at 0 on every limited joint.
    rig.joint(kBelly).limits = {{0.0, -25.0, -12.0}, {0.0, 25.0, 12.0}};
    rig.joint(kArmL).limits = {{0.0, -30.0, -110.0}, {0.0, 30.0, 35.0}};
    rig.joint(kArmR).limits = {{0.0, -30.0, -110.0}, {0.0, 30.0, 35.0}};
}

void buildMeshes(Character& character) {
    auto& meshes = character.meshes;
    meshes.push_back(makeBody());
    meshes.push_back(makeLids("lids", false));
    meshes.push_back(makeLids("lids_closed", true));
    // Only lids_closed gets this visibility curve. frameCamera skips a mesh at frames where its
    // visibility evaluates to 0.
    meshes.back().curveLines.push_back("  visibility: 1 1 0 0 1 0 1");
    meshes.push_back(makeCaramel());
    meshes.push_back(makeArm("arm_L", 1, kArmL, kElbowL));
    meshes.push_back(makeArm("arm_R", -1, kArmR, kElbowR));
    meshes.push_back(makeFeet());
    meshes.push_back(
        makeMouthPatch("mouth_open", 1.45, body::kMouthY + 0.95, 2.2, 0.12, {0.45, 0.1, 0.11}));
    meshes.push_back(
        makeMouthPatch("tongue", 0.85, body::kMouthY - 0.45, 0.75, 0.15, {0.96, 0.45, 0.5}));
    meshes.push_back(makePlate());
    meshes.push_back(makeBeret());
    meshes.push_back(makeCrown());
    meshes.push_back(makeCrownGems());
    meshes.push_back(makeCatEars(false));
    meshes.push_back(makeCatEars(true));
    meshes.push_back(makeRibbon());
    meshes.push_back(makeScarf());
    meshes.push_back(makeGlasses(false));
    meshes.push_back(makeBodyProxy("pick_head", "head", true));
    meshes.push_back(makeBodyProxy("pick_belly", "belly", false));
    meshes.push_back(makeHandProxy("pick_hand_L", "arm_L", 1, kArmL, kElbowL));
    meshes.push_back(makeHandProxy("pick_hand_R", "arm_R", -1, kArmR, kElbowR));
    // Blended last: they lie over what is drawn before them.
    meshes.push_back(makeMark());
    meshes.push_back(makeHearts());
    meshes.push_back(makeGlasses(true));
    for (auto& mesh : meshes) {
        // corner.uv = -1 marks a corner with no coordinate.
        if (mesh.material.texture.empty()) {
            // Untextured: the reader gives such meshes zero coordinates itself.
            mesh.uvs.clear();
            for (auto& face : mesh.faces) {
                for (auto& corner : face) {
                    corner.uv = -1;
                }
            }
        }
        computeSmoothNormals(mesh);
        // Thin layers on the body take the body side's normal at their angle, so their lighting
        // matches the body under them.
        if (mesh.onBodySide) {
            for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
                const Vec3 p = mesh.positions[i];
                // atan2(x, z) gives 0 degrees on +z, the convention sideNormalAt uses.
                const double degrees = std::atan2(p.x, p.z) * 180.0 / 3.14159265358979323846;
                mesh.normals[i] = sideNormalAt(degrees);
            }
        }
        // Catches a closed mesh whose faces still point inward after orientOutward, and stops the
        // build with the mesh's name.
        if (mesh.closed && signedVolume(mesh) <= 0.0) {
            throw std::logic_error("mesh faces inward: " + mesh.name);
        }
    }
    // lids and lids_closed come from makeLids with the same grids, so their vertices correspond
    // one to one.
    character.blend.base = "lids";
    character.blend.targets = {"lids_closed"};

    // The three selection rules: one hat or none, any accessories, and the
    // plate either there or not.
    character.equipmentGroupName = "きせかえ";
    // Each category lists its name, rule, default items and items. Defaults name items of the same
    // category, and the exclusive category's second item has no meshes, which leaves the plate
    // out.
    character.equipment = {
        {"ぼうし",
         "single",
         {},
         {{"ベレーぼう", {"beret"}},
          {"おうかん", {"crown", "crown_gems"}},
          {"ねこみみ", {"catears", "catears_inner"}}}},
        {"アクセサリー",
         "multi",
         {"リボン"},
         {{"リボン", {"ribbon"}},
          {"めがね", {"glasses", "glasses_lens"}},
          {"マフラー", {"scarf"}}}},
        {"おさら",
         "exclusive",
         {"おさらにのる"},
         {{"おさらにのる", {"plate"}}, {"おさらなし", {}}}},
    };
}

// Returns the first mesh with that name, or nullptr. The pointer stays valid only until meshes is
// resized, as frameCamera does when it adds its box.
const MeshData* Character::findMesh(const std::string& name) const {
    for (const auto& mesh : meshes) {
        if (mesh.name == name) {
            return &mesh;
        }
    }
    return nullptr;
}

MeshData* Character::findMesh(const std::string& name) {
    // Reuses the const search; the const_cast only removes the const this call added.
    return const_cast<MeshData*>(static_cast<const Character*>(this)->findMesh(name));
}

// Returns the first action with that name, or nullptr.
const ActionPlan* Character::findAction(const std::string& name) const {
    for (const auto& action : actions) {
        if (action.name == name) {
            return &action;
        }
    }
    return nullptr;
}

}  // namespace plimbo::makedefault
