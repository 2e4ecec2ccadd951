// Whether a PNG file was written, and why not when it was not.
#pragma once

#include <string>

namespace plimbo {

struct PngWriteResult {
    bool ok = false;
    std::string message;  // empty on success
};

}  // namespace plimbo
