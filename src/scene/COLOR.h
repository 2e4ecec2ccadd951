// A per-vertex colour of a mesh; a negative red means "no colour here" and
// leaves the current drawing colour.
#pragma once

namespace plimbo {

struct COLOR {
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    double alpha = 0.0;
};

}  // namespace plimbo
