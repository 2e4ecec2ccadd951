/*
 * Bakes downloaded joint curves onto the model's joints by name and sets the view's end frame to
 * the tree's end.
 */
#include "animation/JointBinding.h"

namespace plimbo {

void bindJoints(CharacterModel& model, ViewControl& view, std::FILE* warnings) {
    const SceneTree& tree = model.sceneTree;
    for (const auto& node : tree.nodes()) {
        JOINT* joint = model.findJoint(node->name_);
        if (joint == nullptr) {
            // The warning line goes out as is; the node changes nothing.
            std::fputs("   ↑整合がとれてないよ\n", warnings);
            continue;
        }
        node->apply(*joint, view.startFrame, tree.end_);
    }
    view.endFrame = tree.end_;
}

}  // namespace plimbo
