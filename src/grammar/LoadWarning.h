// The kinds of trouble a data file can have that still let it load. Each
// kind is reported once per load with its line; repeats are only counted.
#pragma once

#include <cstddef>

namespace plimbo {

enum class LoadWarning : std::size_t {
    timelineClamped,
    noBakeRange,
    bakeBudgetSpent,
    curveKeysDropped,
    windowSizeRefused,
    textureRefused,
    pixelsBeyondTexture,
    skinJointsCapped,
    weightVertexOutside,
    weightExtraNumbers,
    skinWeightBudgetSpent,
    soundListFull,
    categoryEndAtRoot,
    equipmentGroupUnended,
    equipmentEndWithoutGroup,
    faceCornerOutside,
    blendTargetRejected,
    zeroScale,
    count,  // number of kinds, not a kind
};

}  // namespace plimbo
