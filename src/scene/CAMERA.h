// A camera of the data file; the active one sets up the projection.
#pragma once

#include <array>
#include <string>

#include "scene/MAYANODE.h"

namespace plimbo {

struct CAMERA : MAYANODE {
    std::array<double, 3> color{};      // from "color:", stored only
    double verticalFieldOfView = 54.0;  // degrees
    // Near and far clipping distances from the camera for a camera the
    // program made to frame the model, sized with the model; both 0 for the
    // data file's cameras, which see 600 units deep from 200 in front of
    // the world's origin.
    double nearPlane = 0.0;
    double farPlane = 0.0;

    explicit CAMERA(std::string nodeName);
};

}  // namespace plimbo
