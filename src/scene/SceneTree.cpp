/*
 * Owns scene nodes in the order they were added; clearing destroys them, and dump prints the frame
 * range before each node's own dump.
 */
#include "scene/SceneTree.h"

#include <utility>

namespace plimbo {

SceneTree::~SceneTree() = default;

void SceneTree::clearJoints() {
    nodes_.clear();
}

void SceneTree::addJoint(std::unique_ptr<SceneBase> node) {
    if (node != nullptr) {
        nodes_.push_back(std::move(node));
    }
}

void SceneTree::dump(std::FILE* out) const {
    std::fprintf(out, " ---- DEBUG ---- \n");
    std::fprintf(out, "start, end = %d, %d\n", start_, end_);
    for (const auto& node : nodes_) {
        node->dump(out);
    }
}

}  // namespace plimbo
