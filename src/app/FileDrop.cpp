/*
 * Counts each path as loaded or failed and reloads the textures once after the last one; an empty
 * drop reloads nothing.
 */
#include "app/FileDrop.h"

namespace plimbo {

FileDropResult loadDroppedFiles(std::span<const std::string> paths, DroppedFileLoader& loader) {
    FileDropResult result;
    for (const std::string& path : paths) {
        if (loader.loadDataFile(path)) {
            ++result.loaded;
        } else {
            ++result.failed;
        }
    }
    if (!paths.empty()) {
        loader.reloadTextures();
    }
    return result;
}

}  // namespace plimbo
