// Everything a finished download is applied to, all owned by the viewer and
// touched only on the main thread: the feed reader whose list the action
// player reads, the character model with its scene tree, the view's frame
// range, the action table and the message boxes.
#pragma once

#include "animation/AnimationManager.h"
#include "platform/MessageBox.h"
#include "scene/CharacterModel.h"
#include "viewer/ViewControl.h"

namespace plimbo {

class MyInternetClass;

struct FeedTargets {
    MyInternetClass& feed;
    CharacterModel& model;
    ViewControl& view;
    AnimationManager& animation;
    platform::MessageBoxService& messageBox;
};

}  // namespace plimbo
