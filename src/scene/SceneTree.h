// The scene tree: joint animation read from a feed or a dropped document,
// waiting to be bound to the model's joints by name (bindJoints). Owns its
// nodes; emptying the tree destroys them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "scene/SceneBase.h"

namespace plimbo {

class SceneTree {
  public:
    SceneTree() = default;
    virtual ~SceneTree();
    SceneTree(const SceneTree&) = delete;
    SceneTree& operator=(const SceneTree&) = delete;

    // Destroys every node; start_ and end_ stay as they are.
    void clearJoints();
    // Appends a node; the tree owns it from now on. A null node is ignored.
    void addJoint(std::unique_ptr<SceneBase> node);
    void setStartFrame(std::int32_t frame) { start_ = frame; }
    void setEndFrame(std::int32_t frame) { end_ = frame; }

    const std::vector<std::unique_ptr<SceneBase>>& nodes() const { return nodes_; }

    // " ---- DEBUG ---- ", "start, end = <start>, <end>", then every node's
    // dump, in list order.
    virtual void dump(std::FILE* out) const;

    std::int32_t start_ = 0;
    std::int32_t end_ = 0;

  private:
    std::vector<std::unique_ptr<SceneBase>> nodes_;
};

}  // namespace plimbo
