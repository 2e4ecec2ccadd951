// What the user asked plimbo-import for, besides the model and the folder.
#pragma once

#include <string>
#include <vector>

namespace plimbo::import {

struct Motion {
    std::string name;  // the action's name
    std::string path;  // a .vrma file
};

struct ImportOptions {
    int windowHeight = 320;  // pixels
    std::vector<Motion> motions;
};

}  // namespace plimbo::import
