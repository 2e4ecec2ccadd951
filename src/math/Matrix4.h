// A 4x4 matrix of doubles, row-major (element (r, c) at index 4r + c), applied
// to column vectors on the left: p' = M p. Translation sits in elements 3, 7
// and 11. A plain value, copied and embedded where it is used.
#pragma once

#include <array>
#include <cstddef>

namespace plimbo {

struct Matrix4 {
    std::array<double, 16> e{};

    double& operator[](std::size_t index) { return e[index]; }
    double operator[](std::size_t index) const { return e[index]; }
    friend bool operator==(const Matrix4&, const Matrix4&) = default;
};

}  // namespace plimbo
