// Checked access by a stored index. The records keep indices exactly as the
// data file gave them (skin joints, face corners, blend targets, texture and
// camera indices); every user follows them through these helpers, which give
// null for an index outside the list instead of reading out of bounds.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace plimbo {

template <class T>
T* elementAt(std::vector<T>& list, std::int64_t index) {
    if (index < 0 || static_cast<std::uint64_t>(index) >= list.size()) {
        return nullptr;
    }
    return &list[static_cast<std::size_t>(index)];
}

template <class T>
const T* elementAt(const std::vector<T>& list, std::int64_t index) {
    if (index < 0 || static_cast<std::uint64_t>(index) >= list.size()) {
        return nullptr;
    }
    return &list[static_cast<std::size_t>(index)];
}

// For lists of owning pointers: the pointee, or null.
template <class T>
T* pointeeAt(const std::vector<std::unique_ptr<T>>& list, std::int64_t index) {
    if (index < 0 || static_cast<std::uint64_t>(index) >= list.size()) {
        return nullptr;
    }
    return list[static_cast<std::size_t>(index)].get();
}

}  // namespace plimbo
