// A 4-vector of doubles. Positions carry w = 1, directions w = 0; nothing in
// the system divides by w.
#pragma once

namespace plimbo {

struct Vector4 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double w = 0.0;

    friend bool operator==(const Vector4&, const Vector4&) = default;
};

}  // namespace plimbo
