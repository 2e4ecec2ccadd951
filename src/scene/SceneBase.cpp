/*
 * Defines the scene node base, which keeps its name, applies no animation and dumps only the name.
 */
#include "scene/SceneBase.h"

#include <utility>

namespace plimbo {

SceneBase::SceneBase(std::string nodeName) : name_(std::move(nodeName)) {}

SceneBase::~SceneBase() = default;

int SceneBase::apply(JOINT&, std::int32_t, std::int32_t) const {
    return 0;
}

void SceneBase::dump(std::FILE* out) const {
    std::fprintf(out, "SceneBase::name_ = %s\n", name_.c_str());
}

}  // namespace plimbo
