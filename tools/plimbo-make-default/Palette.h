// Colours the default character's parts share. The custard skin is a pale
// cream texture tinted by the material colour, so painted colours are stored
// divided by that tint to come out as painted.
#pragma once

#include <algorithm>
#include <array>

namespace plimbo::makedefault::palette {

inline constexpr std::array<double, 3> kCustard{0.99, 0.83, 0.46};
inline constexpr std::array<double, 3> kCustardPale{1.0, 0.95, 0.74};

inline std::array<double, 3> custardTint() {
    return {kCustard[0] / kCustardPale[0], kCustard[1] / kCustardPale[1],
            kCustard[2] / kCustardPale[2]};
}

// The texture colour that shows as `wanted` under the custard tint (as close
// as the tint allows: it can only darken).
inline std::array<double, 4> underTint(const std::array<double, 4>& wanted) {
    const auto tint = custardTint();
    return {std::min(1.0, wanted[0] / tint[0]), std::min(1.0, wanted[1] / tint[1]),
            std::min(1.0, wanted[2] / tint[2]), wanted[3]};
}

}  // namespace plimbo::makedefault::palette
