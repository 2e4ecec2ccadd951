// The actions plimbo-import makes for a character whose model brings no
// clips: for a humanoid, idle breathing with blinks, the opening greeting, a
// wave, a nod, a look around, a hop, a bow and the reactions to a right click
// on the head and on the body, as turns of its humanoid bones; for anything
// else, still actions of the numbers the program needs.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ImportedCharacter.h"

namespace plimbo::import {

// A rotation in the character's space (x to its left, y up, z forward)
// of a humanoid bone over an action, in degrees as a function of the
// action's progress 0..1.
struct BoneTurn {
    std::string bone;
    Vec3 axis;
    std::function<double(double)> degrees;
};

struct GeneratedAction {
    int number = 0;
    std::string name;
    int frames = 0;
    std::vector<BoneTurn> turns;
    std::function<double(double)> lift;  // root rise in units of the height
    std::vector<std::pair<std::string, std::function<double(double)>>> expressions;
};

// Degrees the upper arms turn down from the T-pose in generated actions.
inline constexpr double kArmsDown = 65.0;

// `hasChest`: the rig has a chest bone, which the body's turns then use
// instead of the spine.
std::vector<GeneratedAction> generatedActions(bool humanoid, bool hasChest);

}  // namespace plimbo::import
