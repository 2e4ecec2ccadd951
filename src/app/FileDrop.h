// The drop of data files on the character's window: every file in the order
// of the drop, a failing one skipped, then the textures once.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "app/DroppedFileLoader.h"

namespace plimbo {

struct FileDropResult {
    std::size_t loaded = 0;
    std::size_t failed = 0;
};

// Loads each path through `loader`, in order; a file that fails does not
// stop the ones after it. Reloads the textures after the last file when the
// drop held any file at all.
FileDropResult loadDroppedFiles(std::span<const std::string> paths, DroppedFileLoader& loader);

}  // namespace plimbo
