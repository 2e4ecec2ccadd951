#include "data/DataFileMode.h"

namespace plimbo {

DataFileMode dataFileModeForPath(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    const std::size_t index = (dot == std::string_view::npos ? 0 : dot) + 3;
    // index == size is the terminating NUL of the path: plain.
    if (index >= path.size()) {
        return DataFileMode::Plain;
    }
    switch (path[index]) {
        case 'j':
            return DataFileMode::Scrambled;
        case 'k':
            return DataFileMode::ScrambledWithMarker;
        default:
            return DataFileMode::Plain;
    }
}

}  // namespace plimbo
