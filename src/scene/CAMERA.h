// A camera of the data file; the active one sets up the projection.
#pragma once

#include <array>
#include <string>

#include "scene/MAYANODE.h"

namespace plimbo {

struct CAMERA : MAYANODE {
    std::array<double, 3> color{};      // from "color:", stored only
    double verticalFieldOfView = 54.0;  // degrees

    explicit CAMERA(std::string nodeName);
};

}  // namespace plimbo
