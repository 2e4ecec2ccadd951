// Bakes the curves of one load over a frame range, within the load's budget
// of table entries: a bake whose range is unusable or that would pass the
// budget is skipped with a warning, and the curve is then evaluated from its
// keys as an unbaked curve is.
#pragma once

#include <cstdint>

#include "scene/ANIM.h"

namespace plimbo {

class LoadWarnings;

class CurveBaker {
  public:
    CurveBaker(LoadWarnings& warnings, std::int64_t entryBudget)
        : warnings_(warnings), entriesLeft_(entryBudget) {}

    // Bakes `curve` (null: nothing) over firstFrame..lastFrame. True when
    // the curve was baked.
    bool bake(ANIM* curve, std::int32_t firstFrame, std::int32_t lastFrame);

    std::int64_t entriesLeft() const { return entriesLeft_; }

  private:
    LoadWarnings& warnings_;
    std::int64_t entriesLeft_;
};

}  // namespace plimbo
