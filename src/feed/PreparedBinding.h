// Downloaded joint animation baked for the model ahead of time. Binding a
// scene tree bakes up to six curves per joint over the whole timeline, which
// can take long for a large document; this does that work on the download
// thread, against a copy of the model's joint names, so that the main thread
// only moves finished curves into place. The effect equals binding the tree
// node by node: every node replaces the curves of the first joint of its
// name, so the last node naming a joint decides its curves, and every node
// whose name no joint has is reported.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "scene/CharacterModel.h"
#include "scene/JOINT.h"
#include "scene/JointNode.h"
#include "viewer/ViewControl.h"

namespace plimbo {

class PreparedBinding {
  public:
    // What the baking depends on, copied from the model on the main thread.
    struct Snapshot {
        std::vector<std::string> jointNames;  // in joint-list order
        std::int32_t startFrame = 0;          // the view's animation start frame
    };

    static Snapshot snapshotOf(const CharacterModel& model, const ViewControl& view);

    // Bakes the curves of `nodes` for the snapshot's joints over startFrame
    // to endFrame. Stops between nodes when `stop` is requested; the binding
    // is then incomplete and install() refuses it.
    void prepare(Snapshot snapshot, const std::vector<const JointNode*>& nodes,
                 std::int32_t endFrame, std::stop_token stop = {});

    // Main thread. When the binding is complete and the model's joint names
    // and start frame still equal the snapshot: moves the baked curves into
    // the joints, writes "   ↑整合がとれてないよ\n" to `warnings` once per node
    // that matched no joint, sets view.endFrame to the end frame and returns
    // true. Otherwise changes nothing and returns false.
    bool install(CharacterModel& model, ViewControl& view, std::FILE* warnings);

    // Forgets everything prepared.
    void clear();

  private:
    struct BakedJoint {
        std::size_t jointIndex = 0;
        // Holds the six new translate and rotate curves.
        std::unique_ptr<JOINT> curves;
    };

    bool matches(const CharacterModel& model, const ViewControl& view) const;

    Snapshot snapshot_;
    std::vector<BakedJoint> baked_;
    std::size_t unmatchedNodes_ = 0;
    std::int32_t endFrame_ = 0;
    bool complete_ = false;
};

}  // namespace plimbo
