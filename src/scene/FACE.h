// A polygon of a mesh: per corner the indices of its vertex, texture
// coordinate and normal, 0-based, -1 where the file left the component out.
// Indices are stored as read: users check each against its list (elementAt)
// before following it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "scene/IndexList.h"

namespace plimbo {

struct FACE {
    IndexList vertexIndices;
    IndexList textureCoordinateIndices;
    IndexList normalIndices;

    // Corners for which all three lists have an entry.
    std::size_t cornerCount() const {
        return std::min(
            {vertexIndices.size(), textureCoordinateIndices.size(), normalIndices.size()});
    }
};

}  // namespace plimbo
