// Binding the scene tree of downloaded joint animation to the model: each
// node replaces the translate and rotate curves of the joint of its name.
// Replaces curves that the joint pass reads, so it must run on the thread of
// the joint pass (or under the same lock).
#pragma once

#include <cstdio>

#include "scene/CharacterModel.h"
#include "viewer/ViewControl.h"

namespace plimbo {

// For each node of model.sceneTree in order: apply it to the first joint of
// the same name, baking over view.startFrame to the tree's end_; a node whose
// name no joint has writes "   ↑整合がとれてないよ\n" to `warnings` and is
// skipped. Afterwards view.endFrame = the tree's end_.
void bindJoints(CharacterModel& model, ViewControl& view, std::FILE* warnings = stderr);

}  // namespace plimbo
