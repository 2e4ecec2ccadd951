// One joint influence on a vertex: the joint's index in the model's joint
// list and its weight. The index is stored as read; users check it against
// the joint list (CharacterModel::jointAt) before following it.
#pragma once

#include <cstdint>

namespace plimbo {

struct SkinWeight {
    std::int32_t jointIndex = 0;
    double weight = 0.0;
};

}  // namespace plimbo
