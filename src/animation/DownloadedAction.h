// An action that a feed document brings: it replaces the table record with
// index key, or is appended when key lies beyond the table.
#pragma once

#include <cstdint>
#include <string>

namespace plimbo {

struct DownloadedAction {
    std::int32_t key = 0;  // negative keys are skipped
    std::string name;
    std::int32_t startFrame = 0;
    std::int32_t endFrame = 0;
};

}  // namespace plimbo
