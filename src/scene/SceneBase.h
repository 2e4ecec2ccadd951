// The base of scene-tree nodes: named joint animation that arrives in a feed
// or a dropped document and is applied to the model's joints by name.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace plimbo {

struct JOINT;

class SceneBase {
  public:
    explicit SceneBase(std::string nodeName);
    virtual ~SceneBase();
    SceneBase(const SceneBase&) = delete;
    SceneBase& operator=(const SceneBase&) = delete;

    // Applies the node's animation to a joint, baking over startFrame to
    // endFrame. The base applies nothing and returns 0.
    virtual int apply(JOINT& joint, std::int32_t startFrame, std::int32_t endFrame) const;
    // Debug dump: "SceneBase::name_ = <name>".
    virtual void dump(std::FILE* out) const;

    std::string name_;
};

}  // namespace plimbo
