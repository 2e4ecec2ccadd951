/*
 * Turns an ImportedCharacter into the text of a data file, a message table and an empty
 * message.xml. dataFileText appends section after section to one growing string: header, meshes, a
 * bounding-box mesh, joints with their animation curves, skin clusters, blend shapes, a fixed
 * camera and lights, then the animation set. Meshes and joints are written before the skins and
 * blends that name them. Every number goes through put, which writes locale-independent decimals
 * with trailing zeros dropped, and every animated channel goes through curveText, whose key layout
 * constantCurve repeats for one-key curves. Joint and mesh indexes stored in the character are
 * used directly as vector indexes.
 */
#include "DataFileText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string_view>

namespace plimbo::import {

namespace {

// Fixed decimals with the trailing zeros dropped, appended to `out`;
// independent of the locale. to_chars and no temporaries, because a large
// avatar writes millions of numbers.
void put(std::string& out, double value, int decimals = 5) {
    // Nearly every number: the value in units of its last decimal, rounded,
    // written as an integer with the point put in. The product is off by less
    // than 1e-7 below 1e9, so away from a tie (half a unit) it rounds to
    // the very digits to_chars gives; to_chars writes the rest.
    static constexpr double kScale[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    // Exact integer twins of kScale, so magnitude / unit and magnitude % unit split the whole and
    // decimal digits with no floating error.
    static constexpr long long kUnits[] = {1,      10,      100,      1000,     10000,
                                           100000, 1000000, 10000000, 100000000};
    // The fast path takes only 0..8 decimals, which kScale covers. Other counts, values scaled to
    // 1e9 or more, NaN, infinities and near-ties all fall through to the to_chars fallback below.
    if (decimals >= 0 && decimals <= 8) {
        const double scaled = value * kScale[decimals];
        if (std::abs(scaled) < 1e9) {  // false for NaN
            const double below = std::floor(scaled);
            const double fraction = scaled - below;
            // Within 1e-6 of a half unit, the product's small error could flip the rounding, so
            // such values go to the exact fallback. For example, 0.125 at 2 decimals scales to
            // 12.5, a tie, and to_chars decides it.
            if (std::abs(fraction - 0.5) > 1e-6) {
                // Rounds to nearest through floor, which also works for negatives. For example,
                // 1.234567 at 5 decimals scales to 123456.7 and gives 123457 units. A value of
                // -2.7 has below -3 and fraction 0.3, which gives -3.
                const long long units = static_cast<long long>(below) + (fraction > 0.5 ? 1 : 0);
                // A value that rounds to zero units prints "0", negatives included, so no "-0"
                // appears. For example, -0.000001 at 5 decimals scales to -0.1, with below -1 and
                // fraction 0.9, which gives 0 units.
                if (units == 0) {
                    out += '0';
                    return;
                }
                const unsigned long long magnitude =
                    static_cast<unsigned long long>(units < 0 ? -units : units);
                const unsigned long long unit = static_cast<unsigned long long>(kUnits[decimals]);
                char buffer[32];
                char* end = buffer;
                if (units < 0) {
                    *end++ = '-';
                }
                // Writes the whole part. For example, 123457 units with unit 100000 writes "1" and
                // leaves rest 23457.
                end = std::to_chars(end, buffer + sizeof buffer, magnitude / unit).ptr;
                unsigned long long rest = magnitude % unit;
                if (rest != 0) {
                    // Each trailing zero dropped from rest shortens the digits to write. Rest is
                    // non-zero here, so the loop ends. For example, 0.05 at 5 decimals gives rest
                    // 5000, which becomes 5 with 2 digits.
                    int digits = decimals;
                    while (rest % 10 == 0) {
                        rest /= 10;
                        --digits;
                    }
                    *end++ = '.';
                    // Fills the digits from the right. Places left after rest runs out get '0',
                    // which supplies the leading zeros: rest 5 in 2 places writes "05", so the
                    // output is "0.05".
                    char* last = end + digits;
                    for (char* at = last - 1; at >= end; --at) {
                        *at = static_cast<char>('0' + rest % 10);
                        rest /= 10;
                    }
                    end = last;
                }
                out.append(buffer, static_cast<std::size_t>(end - buffer));
                return;
            }
        }
    }
    // Room for the integer digits of the largest doubles plus the decimals. If the text does not
    // fit, the error branch writes "0".
    char buffer[400];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (error != std::errc()) {
        out += '0';
        return;
    }
    std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    // Zeros are trimmed only after a decimal point, so integer text such as "1000" keeps its
    // zeros. A bare point left at the end is removed too.
    if (text.find('.') != std::string_view::npos) {
        while (text.back() == '0') {
            text.remove_suffix(1);
        }
        if (text.back() == '.') {
            text.remove_suffix(1);
        }
    }
    // A negative value that rounds to zero comes out as "-0.000…", which is trimmed to "-0". It is
    // written as "0" to match the fast path.
    if (text == "-0") {
        text = "0";
    }
    out += text;
}

// Sixteen characters hold any 32-bit int with its sign.
void put(std::string& out, int value) {
    char buffer[16];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(buffer, static_cast<std::size_t>(end - buffer));
}

// Returns the put text as its own string, for the less frequent concatenated lines.
std::string num(double value, int decimals = 5) {
    std::string text;
    put(text, value, decimals);
    return text;
}

// Writes colour components at 4 decimals.
std::string rgb(const std::array<double, 3>& c) {
    return num(c[0], 4) + ' ' + num(c[1], 4) + ' ' + num(c[2], 4);
}

// Writes one key at frame 1 in curveText's layout: key count, frame and value, then "0 1 0 1". The
// value gets 6 decimals.
std::string constantCurve(double value) {
    return "1 1 " + num(value, 6) + " 0 1 0 1";
}

// Keys at every frame where the value changes; runs of one value keep their
// ends only, which the viewer's baking holds flat in between. Tangents are
// flat, so keys one frame apart are copied into the baked table exactly.
std::string curveText(const Channel& channel, int decimals) {
    const auto& v = channel.values;
    // Compared as written: rounded to the decimals the text keeps.
    const double scale = std::pow(10.0, decimals);
    std::vector<double> written(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        written[i] = std::round(v[i] * scale);
    }
    std::vector<std::size_t> keys;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const bool first = i == 0;
        const bool last = i + 1 == v.size();
        // A frame becomes a key if it is first or last, or if its rounded value differs from
        // either neighbour. Short-circuiting keeps i - 1 and i + 1 in range. For example, values
        // 1,1,1,2 keep indexes 0, 2 and 3 and drop 1.
        if (first || last || written[i] != written[i - 1] || written[i] != written[i + 1]) {
            keys.push_back(i);
        }
    }
    std::string text;
    // An empty channel writes just "0". Frames are written 1-based, so the 1,1,1,2 example gives
    // "3 1 1 3 1 4 2".
    put(text, static_cast<int>(keys.size()));
    for (std::size_t i : keys) {
        text += ' ';
        put(text, static_cast<int>(i + 1));
        text += ' ';
        // Written through put with the same decimals the comparison used.
        put(text, v[i], decimals);
    }
    // The "0 1 0 1" groups, one per key, all follow the frame and value pairs rather than being
    // interleaved with them.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        text += " 0 1 0 1";
    }
    return text;
}

void writeHeader(std::string& out, const ImportedCharacter& c) {
    out +=
        "# A character written by plimbo-import from a model file.\n"
        "# time: frame 1 is the rest pose the skin is bound in; the actions follow.\n";
    // The timeline runs from frame 1 to the character's lastFrame.
    out += "time: 1 " + std::to_string(c.lastFrame) + '\n';
    out += "windowsize: " + std::to_string(c.windowWidth) + ' ' + std::to_string(c.windowHeight) +
           '\n';
    out += "startupmode: 1 1\n";
    out += "fullscreen: 0\n";
    out += "randomAction: " + std::to_string(c.randomActions) + " 5 3\n";
    out += "randomMessage: 40 90\n";
}

// Writes the material lines first, then the per-vertex arrays, then the faces.
void writeMesh(std::string& out, const Mesh& mesh) {
    out += "mesh " + mesh.name + " World\n";
    const Material& m = mesh.material;
    out += "  shader lambert\n";
    out += "  ambientColor " + rgb(m.color) + '\n';
    out += "  incandescence 0 0 0\n";
    out += "  specularColor 0 0 0\n";
    out += "  cosinePower 10\n";
    out += "  doubleSided: " + std::string(m.doubleSided ? "1" : "0") + '\n';
    if (!m.texture.empty()) {
        out += "  texture " + m.texture + '\n';
        out += "  tex-filter 1\n";
    }
    // After "texture", which whitens the colour: the base colour tints it.
    out += "  color " + rgb(m.color) + '\n';
    // alphaGain is written only for opacity below 1. Hidden meshes get a constant visibility of 0.
    if (m.opacity < 1.0) {
        out += "  alphaGain: " + constantCurve(m.opacity) + '\n';
    }
    if (!mesh.picking.empty()) {
        out += "  picking: " + mesh.picking + '\n';
    }
    if (mesh.hidden) {
        out += "  visibility: " + constantCurve(0.0) + '\n';
    }
    auto putVector = [&](const char* key, const Vec3& v, int decimals) {
        out += key;
        put(out, v.x, decimals);
        out += ' ';
        put(out, v.y, decimals);
        out += ' ';
        put(out, v.z, decimals);
        out += '\n';
    };
    // Positions are written with 5 decimals and normals with 4. UVs below use put's default of 5.
    for (const Vec3& p : mesh.positions) {
        putVector("  v ", p, 5);
    }
    for (const Vec3& n : mesh.normals) {
        putVector("  vn ", n, 4);
    }
    for (const auto& uv : mesh.uvs) {
        out += "  vt ";
        put(out, uv[0]);
        out += ' ';
        put(out, uv[1]);
        out += '\n';
    }
    for (const auto& colour : mesh.colors) {
        out += "  vc 0 " + num(colour[0], 4) + ' ' + num(colour[1], 4) + ' ' + num(colour[2], 4) +
               ' ' + num(colour[3], 4) + '\n';
    }
    // Positions, UVs and normals share one index per corner, so each corner repeats its 1-based
    // index in every slot. When UVs or normals are absent, the slot between the slashes stays
    // empty: "f 1//1 2//2 3//3" without UVs.
    const bool hasUv = !mesh.uvs.empty();
    const bool hasNormal = !mesh.normals.empty();
    for (const auto& triangle : mesh.triangles) {
        out += "  f";
        for (int corner : triangle) {
            out += ' ';
            put(out, corner + 1);
            out += '/';
            if (hasUv) {
                put(out, corner + 1);
            }
            out += '/';
            if (hasNormal) {
                put(out, corner + 1);
            }
        }
        out += '\n';
    }
}

// Writes a joint with its rest translation and nine animation channels. Translate and rotate
// curves are always written, and an empty channel gives "0". Scale curves appear only when they
// have values. Translations use 5 decimals and rotations 6.
void writeJoint(std::string& out, const ImportedCharacter& c, const Joint& joint) {
    static const char* const kTranslate[] = {"translateX:", "translateY:", "translateZ:"};
    static const char* const kRotate[] = {"rotateX:", "rotateY:", "rotateZ:"};
    static const char* const kScale[] = {"scaleX:", "scaleY:", "scaleZ:"};
    out += "joint " + joint.name;
    // A negative parent marks a root joint. Otherwise the parent must be a valid index into
    // c.joints.
    if (joint.parent >= 0) {
        out += ' ' + c.joints[static_cast<std::size_t>(joint.parent)].name;
    }
    out += '\n';
    const Vec3& t = joint.restTranslation;
    out += "  translation " + num(t.x) + ' ' + num(t.y) + ' ' + num(t.z) + '\n';
    out += "  jointOrientation 0 0 0\n";
    for (int axis = 0; axis < 3; ++axis) {
        out +=
            std::string("  ") + kTranslate[axis] + ' ' + curveText(joint.translate[axis], 5) + '\n';
    }
    for (int axis = 0; axis < 3; ++axis) {
        out += std::string("  ") + kRotate[axis] + ' ' + curveText(joint.rotate[axis], 6) + '\n';
    }
    for (int axis = 0; axis < 3; ++axis) {
        if (!joint.scale[axis].values.empty()) {
            out += std::string("  ") + kScale[axis] + ' ' + curveText(joint.scale[axis], 6) + '\n';
        }
    }
}

// Vertices are grouped by the joints they hang on, with one "joint" line per
// group: a weight line then holds a vertex's few weights instead of a column
// for every joint of the mesh.
void writeSkin(std::string& out, const ImportedCharacter& c, const Mesh& mesh) {
    // Maps the sorted, duplicate-free joint list of each vertex to the vertices that share it.
    // Vertices with no weights are left out, and a mesh where every vertex has none writes no
    // skincluster.
    std::map<std::vector<int>, std::vector<std::size_t>> groups;
    for (std::size_t i = 0; i < mesh.weights.size(); ++i) {
        std::vector<int> joints;
        for (const JointWeight& w : mesh.weights[i]) {
            joints.push_back(w.joint);
        }
        std::sort(joints.begin(), joints.end());
        joints.erase(std::unique(joints.begin(), joints.end()), joints.end());
        if (!joints.empty()) {
            groups[joints].push_back(i);
        }
    }
    if (groups.empty()) {
        return;
    }
    out += "skincluster " + mesh.name + "Skin\n";
    out += "  target " + mesh.name + '\n';
    // std::map orders the groups by joint list. Each weight line holds the 0-based vertex index,
    // then one weight per joint in the order of the group's joint line.
    for (const auto& [joints, vertices] : groups) {
        std::string line = "  joint " + std::to_string(joints.size());
        for (int joint : joints) {
            line += ' ' + c.joints[static_cast<std::size_t>(joint)].name;
        }
        out += line + '\n';
        std::vector<double> column(joints.size(), 0.0);
        for (std::size_t vertex : vertices) {
            std::fill(column.begin(), column.end(), 0.0);
            double total = 0.0;
            for (const JointWeight& w : mesh.weights[vertex]) {
                // The joint list is sorted, so lower_bound finds each weight's column. Repeated
                // weights on one joint add up in that column.
                const auto at = std::lower_bound(joints.begin(), joints.end(), w.joint);
                column[static_cast<std::size_t>(at - joints.begin())] += w.weight;
                total += w.weight;
            }
            out += "  weight ";
            put(out, static_cast<int>(vertex));
            for (double w : column) {
                out += ' ';
                // Weights are normalised to sum to 1. For example, 0.6 on joint 1 and 0.2 on joint
                // 3 give "0.75 0.25". A zero total gives all zeros.
                put(out, total > 0.0 ? w / total : 0.0, 5);
            }
            out += '\n';
        }
    }
}

// The base and target mesh indexes must be valid in c.meshes, and weights[i] belongs to
// targets[i]. Targets are numbered from 1, and weight curves use 4 decimals.
void writeBlend(std::string& out, const ImportedCharacter& c, const BlendShape& blend) {
    const std::string& base = c.meshes[static_cast<std::size_t>(blend.base)].name;
    out += "blend " + base + "Shapes 0\n";
    out += "  base " + base + '\n';
    out += "  envelope: " + constantCurve(1.0) + '\n';
    for (std::size_t i = 0; i < blend.targets.size(); ++i) {
        out += "  target " + std::to_string(i + 1) + ' ' +
               c.meshes[static_cast<std::size_t>(blend.targets[i])].name + '\n';
        out += "  weight: " + curveText(blend.weights[i], 4) + '\n';
    }
}

// The camera comes from the character, with a constant zero rotation. The lights are fixed text in
// the same constant-curve layout.
void writeCameraAndLights(std::string& out, const ImportedCharacter& c) {
    out += "camera persp\n";
    out += "  color: 0 0 0\n";
    out += "  vfov " + num(c.camera.verticalFieldOfView) + '\n';
    out += "  translateX: " + constantCurve(c.camera.position.x) + '\n';
    out += "  translateY: " + constantCurve(c.camera.position.y) + '\n';
    out += "  translateZ: " + constantCurve(c.camera.position.z) + '\n';
    out += "  rotateX: " + constantCurve(0.0) + '\n';
    out += "  rotateY: " + constantCurve(0.0) + '\n';
    out += "  rotateZ: " + constantCurve(0.0) + '\n';
    // A warm key from the upper left, a cool rim from behind, and a soft fill.
    out +=
        "light directional key\n"
        "  color 1 0.96 0.9\n"
        "  intensity 0.8\n"
        "  rotateX: 1 1 -0.610865 0 1 0 1\n"
        "  rotateY: 1 1 -0.558505 0 1 0 1\n"
        "  rotateZ: 1 1 0 0 1 0 1\n"
        "light point rim\n"
        "  color 0.62 0.72 1\n"
        "  intensity 0.5\n"
        "  rotateX: 1 1 -0.523599 0 1 0 1\n"
        "  rotateY: 1 1 2.443461 0 1 0 1\n"
        "  rotateZ: 1 1 0 0 1 0 1\n"
        "light ambient sky\n"
        "  color 0.4 0.4 0.44\n"
        "  intensity 1\n"
        "  rotateX: 1 1 0 0 1 0 1\n"
        "  rotateY: 1 1 0 0 1 0 1\n"
        "  rotateZ: 1 1 0 0 1 0 1\n";
}

void writeBoundingBox(std::string& out, const ImportedCharacter& c) {
    out += "mesh BBX World\n";
    const Vec3& lo = c.boundsLow;
    const Vec3& hi = c.boundsHigh;
    // The corner's bits pick low or high per axis: bit 0 for x, bit 1 for y, bit 2 for z. Corner 6
    // (binary 110) is lo.x, hi.y, hi.z. Only the eight vertices are written, with no faces.
    for (int corner = 0; corner < 8; ++corner) {
        out += "  v " + num(corner & 1 ? hi.x : lo.x) + ' ' + num(corner & 2 ? hi.y : lo.y) + ' ' +
               num(corner & 4 ? hi.z : lo.z) + '\n';
    }
}

}  // namespace

// Returns true for an empty or single-value channel. The comparison is exact, so differences
// smaller than curveText's rounding still count as changes here.
bool Channel::constant() const {
    for (double v : values) {
        if (v != values.front()) {
            return false;
        }
    }
    return true;
}

std::string dataFileText(const ImportedCharacter& c) {
    std::string out;
    writeHeader(out, c);
    for (const Mesh& mesh : c.meshes) {
        writeMesh(out, mesh);
    }
    writeBoundingBox(out, c);
    for (const Joint& joint : c.joints) {
        writeJoint(out, c, joint);
    }
    for (const Mesh& mesh : c.meshes) {
        writeSkin(out, c, mesh);
    }
    for (const BlendShape& blend : c.blends) {
        writeBlend(out, c, blend);
    }
    writeCameraAndLights(out, c);
    // Each action line holds the name, the start and end frames, 1 for looping or 0 otherwise, the
    // persp camera, and a clip name made from the action number.
    out += "animation-set\n";
    for (const Action& a : c.actions) {
        out += "  anim " + a.name + ' ' + std::to_string(a.start) + ' ' + std::to_string(a.end) +
               ' ' + (a.loops ? "1" : "0") + " persp clip" + std::to_string(a.number) + " -\n";
    }
    return out;
}

std::string messageTable(const ImportedCharacter& c) {
    // The greeting belongs to the opening action 99, which the program plays
    // at start with its message. (A "-" line would be shown instead of that
    // action, with the clock running over the whole timeline meanwhile.)
    std::string out =
        "# Messages: action number, seconds on screen, hour of day (* for any\n"
        "# hour), then the text. Action 99 opens, action 0 idles.\n";
    // Without an action numbered 99, only the header is written. Each action numbered 99 adds one
    // greeting line.
    for (const Action& a : c.actions) {
        if (a.number == 99) {
            out += "99 5 * " + c.greeting + '\n';
        }
    }
    return out;
}

// The character is ignored; the text is always the same empty root element.
std::string messageXml(const ImportedCharacter&) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!-- Message sequences: add <sequence> elements here. -->\n"
           "<plimbo>\n"
           "</plimbo>\n";
}

}  // namespace plimbo::import
