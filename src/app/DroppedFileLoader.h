// Loading of data files dropped on the character: each one adds to the one
// character model, and the textures are loaded again once all are in.
#pragma once

#include <string>

namespace plimbo {

class DroppedFileLoader {
  public:
    virtual ~DroppedFileLoader() = default;
    // Adds the data file at `path` to the model; false when it failed (the
    // loader reports why and leaves the model as it was).
    virtual bool loadDataFile(const std::string& path) = 0;
    // Loads the model's textures again on the current context.
    virtual void reloadTextures() = 0;
};

}  // namespace plimbo
