/*
 * Row-major 4x4 matrix helpers and the joint hierarchy that drives skinning. Each joint has nine
 * animatable channels, translation, rotation and scale in that order, plus a fixed orientation.
 * worldMatrices fills joints in index order and reads world[parent] while doing so, so a parent
 * must be added before its children. prepare must run before worldMatrices or skinMatrices: it
 * turns every channel into a curve and bakes translation and rotation into per-frame tables, while
 * scale is evaluated from its keys each time.
 */
#include "Rig.h"

#include <cmath>

namespace plimbo::makedefault {

Matrix identityMatrix() {
    Matrix m{};
    m[0] = m[5] = m[10] = m[15] = 1.0;
    return m;
}

// Row-major product r = a·b; in a chain, the matrix furthest to the right acts on the point first.
Matrix multiply(const Matrix& a, const Matrix& b) {
    Matrix r{};
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) {
                sum += a[row * 4 + k] * b[k * 4 + column];
            }
            r[row * 4 + column] = sum;
        }
    }
    return r;
}

// Uses the translation column and never reads the bottom row, so only affine matrices give correct
// results.
Vec3 transformPoint(const Matrix& m, Vec3 p) {
    return {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3],
            m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
            m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
}

// Leaves out the translation column, so directions are rotated and scaled but not moved.
Vec3 transformDirection(const Matrix& m, Vec3 d) {
    return {m[0] * d.x + m[1] * d.y + m[2] * d.z, m[4] * d.x + m[5] * d.y + m[6] * d.z,
            m[8] * d.x + m[9] * d.y + m[10] * d.z};
}

namespace {
// The viewer converts angles in single precision; the preview does the same.
void sineCosine(double degrees, double& s, double& c) {
    // The degrees are rounded to float, multiplied by pi at float precision and rounded to float
    // again, so sin and cos see the angle exactly as a single-precision conversion would produce
    // it.
    const auto radians =
        static_cast<float>(static_cast<float>(degrees) * 3.1415927410125732 / 180.0);
    s = std::sin(static_cast<double>(radians));
    c = std::cos(static_cast<double>(radians));
}
}  // namespace

// Right-handed rotation about x: +90 degrees takes +y to +z.
Matrix rotationX(double degrees) {
    double s = 0.0;
    double c = 0.0;
    sineCosine(degrees, s, c);
    Matrix m = identityMatrix();
    m[5] = c;
    m[6] = -s;
    m[9] = s;
    m[10] = c;
    return m;
}

// Right-handed rotation about y: +90 degrees takes +z to +x.
Matrix rotationY(double degrees) {
    double s = 0.0;
    double c = 0.0;
    sineCosine(degrees, s, c);
    Matrix m = identityMatrix();
    m[0] = c;
    m[2] = s;
    m[8] = -s;
    m[10] = c;
    return m;
}

// Right-handed rotation about z: +90 degrees takes +x to +y.
Matrix rotationZ(double degrees) {
    double s = 0.0;
    double c = 0.0;
    sineCosine(degrees, s, c);
    Matrix m = identityMatrix();
    m[0] = c;
    m[1] = -s;
    m[4] = s;
    m[5] = c;
    return m;
}

Matrix translation(Vec3 t) {
    Matrix m = identityMatrix();
    m[3] = t.x;
    m[7] = t.y;
    m[11] = t.z;
    return m;
}

Matrix scaling(Vec3 s) {
    Matrix m = identityMatrix();
    m[0] = s.x;
    m[5] = s.y;
    m[10] = s.z;
    return m;
}

// Channels start at the rest offset with no rotation and unit scale. Names are not checked for
// duplicates, and find returns the first match; the returned index is what later joints pass as
// their parent.
int Rig::addJoint(const std::string& name, int parent, Vec3 offset, Vec3 orientation) {
    Joint joint;
    joint.name = name;
    joint.parent = parent;
    joint.offset = offset;
    joint.orientation = orientation;
    joint.channels = {Channel(offset.x), Channel(offset.y), Channel(offset.z),
                      Channel(0.0),      Channel(0.0),      Channel(0.0),
                      Channel(1.0),      Channel(1.0),      Channel(1.0)};
    joints_.push_back(std::move(joint));
    return static_cast<int>(joints_.size()) - 1;
}

// Linear search by name; -1 when no joint has it.
int Rig::find(const std::string& name) const {
    for (std::size_t i = 0; i < joints_.size(); ++i) {
        if (joints_[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Rebuilds every table from the current joints, so it must run again after joints are added; scale
// tables stay empty and are never baked.
void Rig::prepare(int lastFrame) {
    baked_.assign(joints_.size(), {});
    curves_.assign(joints_.size(), {});
    for (std::size_t j = 0; j < joints_.size(); ++j) {
        for (int c = 0; c < kChannelCount; ++c) {
            curves_[j][c] = joints_[j].channels[c].toCurve();
            if (c < kScaleX) {
                baked_[j][c] = curves_[j][c].bake(1, lastFrame);
            }
        }
    }
}

// Recovers the joint's index from its address, so `joint` must be an element of joints_. Uses the
// baked table when the frame falls inside it, and otherwise, as always for scale, evaluates the
// curve's keys.
double Rig::channelValue(const Joint& joint, int channel, int frame) const {
    const auto index = static_cast<std::size_t>(&joint - joints_.data());
    const auto& table = baked_[index][channel];
    if (frame >= 0 && static_cast<std::size_t>(frame) < table.size()) {
        return table[frame];
    }
    return curves_[index][channel].evaluateKeys(frame);
}

// A vertex gets the animated X, Y and Z rotations first, then the fixed orientation's X, Y and Z,
// then scale, translation and finally the parent's world matrix.
std::vector<Matrix> Rig::worldMatrices(int frame) const {
    std::vector<Matrix> world(joints_.size());
    for (std::size_t j = 0; j < joints_.size(); ++j) {
        const Joint& joint = joints_[j];
        Matrix m =
            joint.parent < 0 ? identityMatrix() : world[static_cast<std::size_t>(joint.parent)];
        m = multiply(m, translation({channelValue(joint, kTranslateX, frame),
                                     channelValue(joint, kTranslateY, frame),
                                     channelValue(joint, kTranslateZ, frame)}));
        m = multiply(
            m, scaling({channelValue(joint, kScaleX, frame), channelValue(joint, kScaleY, frame),
                        channelValue(joint, kScaleZ, frame)}));
        m = multiply(m, rotationZ(joint.orientation.z));
        m = multiply(m, rotationY(joint.orientation.y));
        m = multiply(m, rotationX(joint.orientation.x));
        m = multiply(m, rotationZ(channelValue(joint, kRotateZ, frame)));
        m = multiply(m, rotationY(channelValue(joint, kRotateY, frame)));
        m = multiply(m, rotationX(channelValue(joint, kRotateX, frame)));
        world[j] = m;
    }
    return world;
}

namespace {
// Inverse of a matrix made of rotations, scales and translations.
Matrix inverseAffine(const Matrix& m) {
    // Invert the 3x3 part by cofactors, then the translation.
    const double a = m[0], b = m[1], c = m[2], d = m[4], e = m[5], f = m[6], g = m[8], h = m[9],
                 i = m[10];
    // A singular 3x3 part, such as one with a zero scale, makes the determinant 0 and the
    // divisions below produce infinite or NaN entries.
    const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    Matrix r = identityMatrix();
    r[0] = (e * i - f * h) / det;
    r[1] = (c * h - b * i) / det;
    r[2] = (b * f - c * e) / det;
    r[4] = (f * g - d * i) / det;
    r[5] = (a * i - c * g) / det;
    r[6] = (c * d - a * f) / det;
    r[8] = (d * h - e * g) / det;
    r[9] = (b * g - a * h) / det;
    r[10] = (a * e - b * d) / det;
    // The inverse translation is minus the inverted 3x3 applied to the original translation.
    const Vec3 t = transformDirection(r, {m[3], m[7], m[11]});
    r[3] = -t.x;
    r[7] = -t.y;
    r[11] = -t.z;
    return r;
}
}  // namespace

// Each skin matrix takes a bind-pose point back through its joint's bind-frame world transform and
// then forward through the current one, so at frame == bindFrame each is the identity up to
// rounding.
std::vector<Matrix> Rig::skinMatrices(int frame, int bindFrame) const {
    const auto current = worldMatrices(frame);
    const auto bind = worldMatrices(bindFrame);
    std::vector<Matrix> skin(joints_.size());
    for (std::size_t j = 0; j < joints_.size(); ++j) {
        skin[j] = multiply(current[j], inverseAffine(bind[j]));
    }
    return skin;
}

}  // namespace plimbo::makedefault
