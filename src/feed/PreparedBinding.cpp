/*
 * Bakes downloaded joint curves away from the main thread and installs them later in one quick
 * step. snapshotOf copies the model's joint names and the view's start frame on the main thread.
 * prepare, which may run on a worker, maps each node to the first joint of its name, keeps the
 * last node for each joint, and bakes that node's curves into a private JOINT. install checks that
 * the model still matches the snapshot, moves the six curves in, and then calls clear, so a
 * binding installs at most once.
 */
#include "feed/PreparedBinding.h"

#include <string_view>
#include <unordered_map>
#include <utility>

namespace plimbo {

PreparedBinding::Snapshot PreparedBinding::snapshotOf(const CharacterModel& model,
                                                      const ViewControl& view) {
    Snapshot snapshot;
    snapshot.jointNames.reserve(model.joints.size());
    for (const auto& joint : model.joints) {
        // A null joint is recorded as an empty name so indices stay aligned with model.joints;
        // matches treats null joints the same way.
        snapshot.jointNames.push_back(joint != nullptr ? joint->name : std::string());
    }
    snapshot.startFrame = view.startFrame;
    return snapshot;
}

void PreparedBinding::prepare(Snapshot snapshot, const std::vector<const JointNode*>& nodes,
                              std::int32_t endFrame, std::stop_token stop) {
    // Starting from clear means a run stopped earlier leaves no baked joints or unmatched count
    // behind, and complete_ stays false until the loop below finishes.
    clear();
    snapshot_ = std::move(snapshot);
    endFrame_ = endFrame;

    // First joint of each name, as the model's lookup finds it.
    std::unordered_map<std::string_view, std::size_t> firstJoint;
    // The string_view keys point into snapshot_, so the map is built only after the snapshot has
    // been moved in; emplace keeps the first index of a repeated name, e.g. names A, B, A map A to
    // 0.
    for (std::size_t i = 0; i < snapshot_.jointNames.size(); ++i) {
        firstJoint.emplace(snapshot_.jointNames[i], i);
    }
    // The last node naming each joint; earlier ones would be overwritten.
    std::unordered_map<std::size_t, const JointNode*> lastNode;
    std::vector<std::size_t> order;  // joints in the order they were first named
    // Null nodes are skipped and are not counted as unmatched.
    for (const JointNode* node : nodes) {
        if (node == nullptr) {
            continue;
        }
        const auto found = firstJoint.find(node->name_);
        if (found == firstJoint.end()) {
            // This counts nodes, not names, so two unknown nodes with the same name give two
            // warnings at install.
            ++unmatchedNodes_;
            continue;
        }
        // The result is true only for a joint's first node, so order lists each joint once while
        // the stored node becomes the latest; e.g. nodes X1, Y, X2 give order X, Y, with X baked
        // from X2.
        if (lastNode.insert_or_assign(found->second, node).second) {
            order.push_back(found->second);
        }
    }
    for (const std::size_t jointIndex : order) {
        // Returning here leaves complete_ false, so install refuses the partial result.
        if (stop.stop_requested()) {
            return;
        }
        BakedJoint baked;
        baked.jointIndex = jointIndex;
        // Curves are baked into a fresh JOINT rather than into the model, which the worker does
        // not touch.
        baked.curves = std::make_unique<JOINT>(snapshot_.jointNames[jointIndex]);
        lastNode.at(jointIndex)->apply(*baked.curves, snapshot_.startFrame, endFrame_);
        baked_.push_back(std::move(baked));
    }
    complete_ = true;
}

bool PreparedBinding::matches(const CharacterModel& model, const ViewControl& view) const {
    // Any change in start frame, joint count or any joint name since the snapshot makes install
    // refuse, because the baked indices and frame range would no longer fit.
    if (view.startFrame != snapshot_.startFrame ||
        model.joints.size() != snapshot_.jointNames.size()) {
        return false;
    }
    for (std::size_t i = 0; i < model.joints.size(); ++i) {
        const std::string name = model.joints[i] != nullptr ? model.joints[i]->name : "";
        if (name != snapshot_.jointNames[i]) {
            return false;
        }
    }
    return true;
}

bool PreparedBinding::install(CharacterModel& model, ViewControl& view, std::FILE* warnings) {
    if (!complete_ || !matches(model, view)) {
        return false;
    }
    // The warnings are written only when installation goes ahead, one for each unmatched node.
    for (std::size_t i = 0; i < unmatchedNodes_; ++i) {
        std::fputs("   ↑整合がとれてないよ\n", warnings);
    }
    for (BakedJoint& baked : baked_) {
        // Only the six translate and rotate curves are replaced, and each joint's other fields
        // stay as they are.
        JOINT& joint = *model.joints[baked.jointIndex];
        joint.translateX = std::move(baked.curves->translateX);
        joint.translateY = std::move(baked.curves->translateY);
        joint.translateZ = std::move(baked.curves->translateZ);
        joint.rotateX = std::move(baked.curves->rotateX);
        joint.rotateY = std::move(baked.curves->rotateY);
        joint.rotateZ = std::move(baked.curves->rotateZ);
    }
    view.endFrame = endFrame_;
    // Clearing releases the emptied curve holders and resets complete_, so a second install
    // returns false.
    clear();
    return true;
}

void PreparedBinding::clear() {
    snapshot_ = Snapshot{};
    baked_.clear();
    unmatchedNodes_ = 0;
    endFrame_ = 0;
    complete_ = false;
}

}  // namespace plimbo
