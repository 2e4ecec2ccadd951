/*
 * Guards each curve bake with a range check and a shared entry budget, charging only the growth of
 * a curve's baked table.
 */
#include "grammar/CurveBaker.h"

#include "grammar/LoadWarnings.h"

namespace plimbo {

bool CurveBaker::bake(ANIM* curve, std::int32_t firstFrame, std::int32_t lastFrame) {
    if (curve == nullptr) {
        return false;
    }
    if (lastFrame < 0) {
        warnings_.report(LoadWarning::noBakeRange,
                         "the last frame %d is below 0; curves are not baked", lastFrame);
        return false;
    }
    // Re-baking a table of the same size allocates nothing that stays.
    const std::int64_t wanted = std::int64_t{lastFrame} + 1;
    const std::int64_t added = wanted - static_cast<std::int64_t>(curve->bakedValues.size());
    if (added > entriesLeft_) {
        warnings_.report(LoadWarning::bakeBudgetSpent,
                         "baked curve tables would pass %lld entries; further curves are "
                         "evaluated from their keys",
                         static_cast<long long>(entriesLeft_));
        return false;
    }
    if (!curve->bake(firstFrame, lastFrame)) {
        return false;
    }
    // A table that shrinks gives nothing back to the budget, and the budget is charged only after
    // curve->bake has succeeded.
    if (added > 0) {
        entriesLeft_ -= added;
    }
    return true;
}

}  // namespace plimbo
