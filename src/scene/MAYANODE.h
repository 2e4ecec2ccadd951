// The base of all scene nodes (meshes, joints, cameras, lights): the name,
// the nine transform curves, the parent index and the transform working
// storage of the joint pass and the deformation.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "math/Matrix4.h"
#include "math/Vector4.h"
#include "scene/ANIM.h"

namespace plimbo {

struct MAYANODE {
    std::string name;
    std::unique_ptr<ANIM> translateX;
    std::unique_ptr<ANIM> translateY;
    std::unique_ptr<ANIM> translateZ;
    std::unique_ptr<ANIM> rotateX;  // degrees
    std::unique_ptr<ANIM> rotateY;
    std::unique_ptr<ANIM> rotateZ;
    std::unique_ptr<ANIM> scaleX;
    std::unique_ptr<ANIM> scaleY;
    std::unique_ptr<ANIM> scaleZ;
    // Meshes: index into the model's mesh list; joints: into its joint list;
    // -1 for none. Stored as read: users check it (see the joint pass).
    std::int32_t parentIndex = -1;
    // Written by the joint pass and the deformation; meaningless before the
    // first pass.
    Matrix4 worldMatrix;
    Matrix4 skinMatrix;
    Matrix4 inverseBindMatrix;
    Vector4 translateValue;  // last evaluateTranslate result

    explicit MAYANODE(std::string nodeName);
    virtual ~MAYANODE();
    MAYANODE(const MAYANODE&) = delete;
    MAYANODE& operator=(const MAYANODE&) = delete;
};

// The node's translation at an integer frame: its translate curves evaluated
// there (a missing curve gives 0) with w = 1, stored in translateValue and
// returned.
const Vector4& evaluateTranslate(MAYANODE& node, std::int32_t frame);

}  // namespace plimbo
