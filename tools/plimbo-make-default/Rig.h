// The default character's skeleton with its animation channels, and the
// joint pass the viewer runs on it (world and skinning matrices per frame).
// The generator uses the pass to weight vertices in the bind pose, to check
// that every pose of every action stays inside the window, and for previews.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "Curve.h"
#include "Vec3.h"

namespace plimbo::makedefault {

// Row-major 4x4 applied to column vectors, translation in the last column.
using Matrix = std::array<double, 16>;

Matrix identityMatrix();
Matrix multiply(const Matrix& a, const Matrix& b);
Vec3 transformPoint(const Matrix& m, Vec3 p);
Vec3 transformDirection(const Matrix& m, Vec3 d);
Matrix rotationX(double degrees);
Matrix rotationY(double degrees);
Matrix rotationZ(double degrees);
Matrix translation(Vec3 t);
Matrix scaling(Vec3 s);

// Channel order of a joint, as in the data file's node record.
enum ChannelIndex {
    kTranslateX,
    kTranslateY,
    kTranslateZ,
    kRotateX,
    kRotateY,
    kRotateZ,
    kScaleX,
    kScaleY,
    kScaleZ,
    kChannelCount
};

struct RotationLimits {
    // Degrees per axis; equal minimum and maximum mean the axis cannot be dragged.
    Vec3 minimum;
    Vec3 maximum;
};

struct Joint {
    std::string name;
    int parent = -1;
    Vec3 offset;       // from the parent joint, in the parent's rotated frame
    Vec3 orientation;  // joint orientation, degrees
    RotationLimits limits;
    std::array<Channel, kChannelCount> channels;
};

class Rig {
  public:
    // Adds a joint whose translate channels rest at `offset`; returns its index.
    int addJoint(const std::string& name, int parent, Vec3 offset, Vec3 orientation = {});
    Joint& joint(int index) { return joints_[static_cast<std::size_t>(index)]; }
    const Joint& joint(int index) const { return joints_[static_cast<std::size_t>(index)]; }
    int jointCount() const { return static_cast<int>(joints_.size()); }
    int find(const std::string& name) const;

    // Channels as the viewer reads them: translate and rotate channels baked
    // over [1, lastFrame], scale channels from their keys.
    void prepare(int lastFrame);
    // World matrices of every joint at `frame` (prepare first).
    std::vector<Matrix> worldMatrices(int frame) const;
    // Skinning matrices at `frame` relative to the bind frame.
    std::vector<Matrix> skinMatrices(int frame, int bindFrame) const;

  private:
    double channelValue(const Joint& joint, int channel, int frame) const;

    std::vector<Joint> joints_;
    std::vector<std::array<std::vector<double>, kChannelCount>> baked_;
    std::vector<std::array<Curve, kChannelCount>> curves_;
};

}  // namespace plimbo::makedefault
