// A texture coordinate of a mesh.
#pragma once

namespace plimbo {

struct UVST {
    double u = 0.0;
    double v = 0.0;
};

}  // namespace plimbo
